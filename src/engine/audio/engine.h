#pragma once
// Our audio engine: the real implementation of AudioEngine.
#include <memory>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/sorter.h"

namespace nubo {

class Engine : public AudioEngine {
public:
    explicit Engine(std::string tempDir);
    ~Engine() override;

    void ATyp(int mode) override { mode_ = mode; }
    int ADevice(int) override { return 0; }
    int AInit() override;
    std::string AGetString(int k) override;
    void ASelectMic() override {}
    void ASetPfad(std::string& dir) override { sampleDir_ = dir; }
    int32_t ANummer() override { return kBuildNumber; }
    void AFenster() override {}
    int DStart(int) override { return 0; }
    int AMemory() override { return 0; }

    void AStop() override;
    void ADSoff() override {}
    void AExit() override;
    void AEnd() override {}

    bool ALoad(PictureRecord& rec) override;
    void AClose(int handle) override;
    const Image* PictureOf(int handle) const override;

    bool APlay(const PlayRequest& r) override;
    void AStart(int64_t limit) override;
    void APos(int64_t limit) override;
    void ASetFader(int, int) override {}
    int64_t AGetTime(int k) override;
    void RTimer() override {}
    void DPlayUpdate() override {}
    void ASetCur(int) override {}

    void RWaveParam(int n, int v) override;
    void AMitte(int track, int mode) override;
    void ASetPitch(int p) override { pitch_ = p; }
    int ALautGet(int) override { return masterVolume_; }
    void ALautSet(int v) override { masterVolume_ = v; }

    int ARecTimer() override { return 0; }
    int AGetInput() override { return 16384; }
    int ARecPegel() override { return 1; }

    bool AExport(const std::string& file, int64_t bytes) override;
    int64_t AWaveDauer(const std::string& file) override;
    int64_t BWaveDauer(const MappedFile* archive, int64_t offset) override;
    int64_t AGetFree(const std::string& path) override;

    void ASortInit() override { sorter_.Init(); }
    void ASortIn(const std::string& key) override { sorter_.In(key); }
    void ASortStart() override { sorter_.Start(); }
    void ASortStart2() override { sorter_.StartHarmonic(); }
    int ASortOut() override { return sorter_.Out(); }

    // The build number that selects the capable (mode 201) engine: this engine is that build.
    static constexpr int32_t kBuildNumber = 0x4E55424F;

private:
    std::string tempDir_;
    std::string sampleDir_;
    int mode_ = 0;
    int pitch_ = 6300;
    int masterVolume_ = 26214;
    int trackVolume_[17] = {};
    int trackMode_[17] = {};
    std::vector<std::unique_ptr<Image>> pictures_;  // index = handle; null = free slot
    Sorter sorter_;
};

}  // namespace nubo
