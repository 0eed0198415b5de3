#pragma once
// The mix file (".mix"; also the undo file): settings, the placed samples of all 17 tracks, the
// user samples they use and, optionally, those samples' wave files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nubo {

struct Program;

constexpr int32_t kMixMagic = 2185;
constexpr int32_t kMixEndMarker = 25852585;

// Writes the arrangement; plus: include the user samples' wave files. The file is written beside
// its target and renamed into place, so a failure leaves the previous file as it was.
bool WriteMix(Program& p, const std::string& path, bool plus);
// What a read replaces: the whole mix, or only the placed samples (undo keeps the mix settings
// that the controls and the engine show and play).
enum class MixReadScope { Whole, ArrangementOnly };

// Reads a mix into the arrangement; true when the whole file was read up to its end marker. The
// file is checked whole before anything changes: a damaged or foreign file leaves the open mix as
// it was. Wave files stored in the mix are unpacked into waveFolderBase + "MIXWAVES/".
bool ReadMix(Program& p, const std::string& path, const std::string& waveFolderBase,
             MixReadScope scope = MixReadScope::Whole);

// The bytes WriteMix writes; ReadMixBytes parses bytes (as ReadMix, for tests and fuzzing).
// shownName is the file the bytes came from, for the message about a damaged one.
std::vector<uint8_t> EncodeMix(Program& p, bool plus);
bool ReadMixBytes(Program& p, const uint8_t* data, size_t size, const std::string& waveFolderBase,
                  MixReadScope scope = MixReadScope::Whole, const std::string& shownName = "");

int32_t MixLengthValue(const Program& p);
std::string ReadOldMixTitle(const uint8_t* data, size_t size);
// A name from a stored path reduced to a plain file name that cannot leave its folder.
std::string SafeFileName(const std::string& storedPath);

}  // namespace nubo
