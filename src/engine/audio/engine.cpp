#include "engine/audio/engine.h"

#include "platform/files.h"

namespace nubo {

Engine::Engine(std::string tempDir) : tempDir_(std::move(tempDir)) {
    for (int& v : trackVolume_) v = 32767;
}

Engine::~Engine() = default;

int Engine::AInit() { return 0; }

// The engine's working files live in the private temporary folder and are removed at shutdown.
std::string Engine::AGetString(int k) {
    if (tempDir_.empty()) return "";
    switch (k) {
        case 0: return tempDir_ + "nbeng0.tmp";
        case 1: return tempDir_ + "nbeng1.tmp";
        case 2: return tempDir_ + "nbeng2.tmp";
        case 14: return tempDir_ + "nbeng14.tmp";
        default: return "";
    }
}

void Engine::AStop() {}
void Engine::AExit() {}

bool Engine::ALoad(PictureRecord& rec) {
    Image img = ReadBmp(ToNativePath(rec.FileName));
    if (!img.valid()) {
        // Picture files are named without extension in the page files; accept a ".bmp" beside.
        std::string name = ToNativePath(rec.FileName);
        if (!name.empty() && name.back() == '.') name.pop_back();
        img = ReadBmp(name + ".bmp");
    }
    if (!img.valid()) return false;
    size_t slot = 0;
    while (slot < pictures_.size() && pictures_[slot]) ++slot;
    if (slot == pictures_.size()) pictures_.emplace_back();
    rec.Width = img.w;
    rec.Height = img.h;
    pictures_[slot] = std::make_unique<Image>(std::move(img));
    rec.Handle = int(slot);
    return true;
}

void Engine::AClose(int handle) {
    if (handle >= 0 && size_t(handle) < pictures_.size()) pictures_[size_t(handle)].reset();
}

const Image* Engine::PictureOf(int handle) const {
    if (handle < 0 || size_t(handle) >= pictures_.size()) return nullptr;
    return pictures_[size_t(handle)].get();
}

bool Engine::APlay(const PlayRequest&) { return false; }
void Engine::AStart(int64_t) {}
void Engine::APos(int64_t) {}
int64_t Engine::AGetTime(int) { return 0; }

void Engine::RWaveParam(int n, int v) {
    if (n >= 60 && n < 77) trackVolume_[n - 60] = v;
}

void Engine::AMitte(int track, int mode) {
    if (track >= 0 && track < 17) trackMode_[track] = mode;
}

bool Engine::AExport(const std::string&, int64_t) { return false; }

int64_t Engine::AGetFree(const std::string& path) { return FreeMegabytes(path); }

}  // namespace nubo
