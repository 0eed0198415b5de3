#include "engine/audio/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/files.h"
#include "engine/audio/engine_detail.h"

namespace nubo {

using namespace engine_detail;

// ---- Export ----------------------------------------------------------------------------------

// Export renders on this thread while the device is paused: as fast as the transport queues
// pieces, up to the play limit, never past the export's end.
bool Engine::AExport(const std::string& file, int64_t bytes) {
    assertUi();
    if (file.empty()) {
        if (exportState_ == ExportState::None) return false;
        if (exportState_ == ExportState::Running) {
            if (wantedLimit_ >= exportEnd_)
                exportRender(true);
            else
                exportState_ = ExportState::Abandoned;
        }
        bool ok = exportState_ == ExportState::Complete && export_.Commit();
        if (!ok) export_.Discard();
        exportLoudness_ = ok ? export_.Measured() : Loudness{};
        exportState_ = ExportState::None;
        mixer_.Reset();
        mixer_.SetOutputRate(device_->Rate());
        if (deviceOpen_) {
            device_->Resume();
            devicePaused_ = false;
        }
        return ok;
    }
    if (exportState_ != ExportState::None) AExport("", 0);
    exportLeftOut_.clear();
    exportLoudness_ = Loudness{};
    const ExportOptions options = exportOptions_;
    exportOptions_ = ExportOptions{};
    if (bytes <= 0 || !export_.Open(ToNativePath(file), exportFrames(framesOf(bytes)), FileAccess::Shared, options))
        return false;
    if (deviceOpen_) device_->Pause();
    devicePaused_ = true;
    mixer_.Reset();
    mixer_.SetOutputRate(Mixer::kTimelineRate);
    mixer_.SetExportShape(options.limiter, options.soloTrack);
    exportState_ = ExportState::Armed;
    exportEnd_ = framesOf(bytes);
    return true;
}

void Engine::exportRender(bool toTheEnd) {
    auto deadline = std::chrono::steady_clock::now() + kPumpBudget;
    while (true) {
        int n = mixer_.Render(exportBuf_.data(), kExportChunk, Mixer::Mode::UntilLimit);
        if (exportState_ == ExportState::Running) {
            export_.WriteFloat(exportBuf_.data(), n);
            if (mixer_.TimelineFrames() >= exportEnd_) {
                exportFinishTail();
                exportState_ = ExportState::Complete;
                if (toTheEnd) return;
                pushLimit();  // past the export's end the time runs on until the transport stops
                continue;
            }
        }
        if (n == 0) return;  // waiting for the transport to queue more
        if (!toTheEnd && std::chrono::steady_clock::now() > deadline) return;
    }
}

// At another tempo the converter still holds the last milliseconds: let them out, so the file
// lasts exactly the export's length at that tempo.
void Engine::exportFinishTail() {
    const int64_t want = exportFrames(exportEnd_);
    while (export_.Written() < want && !export_.Failed()) {
        int n = int(std::min<int64_t>(kExportChunk, want - export_.Written()));
        if (mixer_.RenderTail(exportBuf_.data(), n) == 0) break;
        export_.WriteFloat(exportBuf_.data(), n);
    }
}

// The frames an export of `timeline` frames writes at the tempo set now.
int64_t Engine::exportFrames(int64_t timeline) const {
    const double tempo = TempoFromPitch(pitch_);
    return int64_t(std::llround(double(timeline) * 140.0 / tempo));
}

}  // namespace nubo
