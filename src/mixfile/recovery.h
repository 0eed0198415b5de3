#pragma once
// The recovery file ("recovery.mix" in the config folder): the unsaved work kept when the desktop
// session ends, offered back at the next start (OfferRecovery). It is a mix file written without
// wave files, followed after the format's end marker by the name and folder of the mix the work
// belonged to, so that it comes back as that mix. Readers of the mix format stop at the end
// marker (nothing follows it in a mix without wave files), so an older program reads the file as
// the plain mix it is; one file written at once means the name can never outlive or miss its work.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nubo {

struct Program;

std::string RecoveryFile(const Program& p);  // in the config folder; empty when there is none
// The mix's bytes and, behind them, the current mix path and name.
std::vector<uint8_t> EncodeRecovery(Program& p);
// Writes the recovery file (readable by the user alone); false with the file and the reason when
// it cannot be written.
bool WriteRecovery(Program& p, std::string& error);
// The mix path and name a recovery file carries; false when it carries none (an older program's).
bool RecoveredMixName(const uint8_t* data, size_t size, std::string& path, std::string& name);

}  // namespace nubo
