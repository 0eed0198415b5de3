#pragma once
// What the engine's own files share (engine.cpp, engine_voice.cpp, engine_recording.cpp,
// engine_export.cpp); not part of its interface.
#include <chrono>
#include <cstdint>

namespace nubo::engine_detail {

constexpr int kExportChunk = 4096;  // frames per offline render step
constexpr auto kPumpBudget = std::chrono::milliseconds(20);  // export work per pump of the UI thread

// Byte positions of 44.1 kHz 16-bit stereo output to frames. Ends are converted from the end
// byte, so pieces that meet in bytes meet in frames.
inline int64_t framesOf(int64_t bytes) { return bytes >= 0 ? bytes / 4 : -((-bytes + 3) / 4); }

// Reads one byte of every page of a piece's range on this thread, so the audio thread never
// waits for the disk behind a mapped archive.
void prefault(const uint8_t* begin, const uint8_t* end);

}  // namespace nubo::engine_detail
