#pragma once
// The archive set the engine reads sample data from, the number ranges, and reading a sample's
// bytes from wherever it lives.
#include <cstdint>
#include <string>
#include <string_view>

namespace nubo {

struct Program;
class MappedFile;

// Closes every archive, then opens the cache (read-write, made when missing; empty path: none),
// the main archive, the partner archive named by "k_nubo2.inf" and the extra archives of the
// library file header, each read-only. An archive that fails to open stays not open.
void OpenArchives(Program& p, const std::string& mainPath, const std::string& cachePath);
void CloseArchives(Program& p);
// The open archive that holds samples of this source (2-6, 9; 1 the partner archive), or null.
const MappedFile* ArchiveFor(const Program& p, int source);
// Where an archive path from the library file lies: "\" is a separator, relative paths are in SampleDir.
std::string ArchiveFilePath(const Program& p, const std::string& stored);

// The first value of a small record file (the ".inf" records): its first line without quotes and blanks.
std::string RecordFirstValue(const std::string& text);

void SetNumberRanges(Program& p);
bool InGruppe(const Program& p, int number, int entry);  // first <= number <= last of the entry

// Reads count bytes of sample n from position bytes into its data; see library_file.h for the
// table. count 0 returns ByteLength(n); a negative position closes the separate file of a
// Source 99 sample. Reads never leave the archive or the buffer (count bytes).
int64_t ReadSampleBytes(Program& p, int n, uint8_t* buffer, int64_t count, int64_t position);
void CloseSampleFile(Program& p, int n);  // Source 99: closes the file kept open in Offset(n)

}  // namespace nubo
