/*
 * Out-of-line parts of the test fakes: lookups over the recording engine's call log, its
 * file-based wave length and recording stop, and the temporary-folder helpers that TestProgram
 * uses to build a Program over the fakes and clear away its folder afterwards.
 */
#include "support/fakes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace nubo::test {

const char* WaveParamName(WaveParam p) {
    switch (p) {
        case WaveParam::LongScreenWork: return "LongScreenWork";
        case WaveParam::TrackVolume: return "TrackVolume";
        case WaveParam::Step: return "Step";
        case WaveParam::ChainLength: return "ChainLength";
        case WaveParam::Scale: return "Scale";
    }
    return "?";
}

// The defaulted operator== compares every field, so parameter, index and value must all match one
// recorded call.
bool RecordingEngine::WaveParamSet(WaveParam param, int index, int value) const {
    return std::find(waveParams.begin(), waveParams.end(), WaveParamCall{param, index, value}) != waveParams.end();
}

bool RecordingEngine::VoiceParamSet(VoiceParam param, int value) const {
    return std::find(voiceParams.begin(), voiceParams.end(), VoiceParamCall{param, value}) != voiceParams.end();
}

bool RecordingEngine::Called(const std::string& prefix) const { return IndexOf(prefix) != std::string::npos; }

// rfind(prefix, 0) == 0 is a starts-with test, so "APlay" matches "APlay(3)"; the earliest
// matching call wins.
size_t RecordingEngine::IndexOf(const std::string& prefix) const {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return std::string::npos;
}

int64_t RecordingEngine::AWaveDauer(const std::string& f) {
    std::error_code ec;
    auto size = std::filesystem::file_size(f, ec);
    // A missing or unreadable file and one under 44 bytes both give 0; a file of 44 + 302400 bytes
    // gives 302400.
    return ec || size < 44 ? 0 : int64_t(size) - 44;
}

int RecordingEngine::ARecStop() {
    log("ARecStop");
    // Writes nothing when no path was prepared or takeBytes is negative; clearing recPath means a
    // second stop writes nothing either.
    if (!recPath.empty() && takeBytes >= 0) std::ofstream(recPath, std::ios::binary) << std::string(size_t(takeBytes) + 44, '\0');
    recPath.clear();
    return recStopStatus;
}

std::string MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "nubo-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; on failure the empty result makes RemoveTree a no-op.
    char* made = ::mkdtemp(tmpl.data());
    return made ? std::string(made) + "/" : std::string();
}

void RemoveTree(const std::string& dir) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

TestProgram::TestProgram() : dir(MakeTempDir()) {
    p = std::make_unique<Program>(platform, engine, gfx, dialogs);
    engine.tempDir = dir + "tmp/";
    std::filesystem::create_directories(engine.tempDir);
}

TestProgram::~TestProgram() {
    // The Program goes first, so whatever it does while being destroyed happens before its folder
    // is removed.
    p.reset();
    RemoveTree(dir);
}

}  // namespace nubo::test
