#pragma once
// User samples: studio results, recordings and imported wave files, entered into the library.
#include <cstdint>
#include <string>

namespace nubo {

struct Program;

// Enters a sound file as a user sample (numbers 10200-12999) and returns its number; a file
// already entered gets its old number. 0 when it is not entered, -1 when the user cancelled.
// A missing file is looked for (the last folder, then the user is asked); a file that is no
// sound is reported unless the caller reports such files itself (reportNoSound false).
int RegisterUserSample(Program& p, const std::string& filePath, const std::string& name,
                       const std::string& name2, int sortKey, int soundGroup, bool reportNoSound = true);

// The bars a sound of `bytes` (44.1 kHz 16-bit stereo) takes: 1 + Int((bytes - 2000) / 302400),
// at least 1 and at most the arrangement's. A sound whose coder may have padded its end (an MP3,
// AudioEngine::AWavePadded) is those bars while it runs less than a sixteenth of a bar past them.
int UserSampleBars(int64_t bytes, bool paddedEnd);

}  // namespace nubo
