#pragma once
// The sample library: sample table, number ranges, archives, sort lists.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mapped_file.h"

namespace nubo {

constexpr int kSampleSlots = 17101;  // sample numbers 0..17100; slot 0 is the pre-listen scratch slot
constexpr int kListBlocks = 18;      // one sort-list block per sound group
constexpr int kCopyBufferSize = 1048576;

// Where a sample's audio lives (Source).
enum SampleSource : int16_t {
    kSourceNone = 0,
    kSourcePartner = 1,  // partner archive; becomes 2 once copied into the cache
    kSourceCache = 2,
    kSourceExtra1 = 3, kSourceExtra2 = 4, kSourceExtra3 = 5,
    kSourceMain = 6,
    kSourceExtra4 = 9,
    kSourceFile = 99,    // separate wave file named by FilePath
};

// The library as parallel fields indexed by sample number. Allocated once, never resized.
struct SampleTable {
    std::vector<int16_t> Source = std::vector<int16_t>(kSampleSlots);
    std::vector<std::string> Info = std::vector<std::string>(kSampleSlots);
    std::vector<int32_t> Offset = std::vector<int32_t>(kSampleSlots);      // in the archive; Source 99: stored as 0
    std::vector<int32_t> ByteLength = std::vector<int32_t>(kSampleSlots);
    std::vector<std::string> Name = std::vector<std::string>(kSampleSlots);   // first label line
    std::vector<std::string> Name2 = std::vector<std::string>(kSampleSlots);  // second label line
    std::vector<int32_t> Bars = std::vector<int32_t>(kSampleSlots);
    std::vector<int16_t> SoundGroup = std::vector<int16_t>(kSampleSlots);  // 1..18
    std::vector<std::string> FilePath = std::vector<std::string>(kSampleSlots);
    std::vector<int16_t> SortKey = std::vector<int16_t>(kSampleSlots);     // related sample, 0 = none
    std::vector<int32_t> PixelWidth = std::vector<int32_t>(kSampleSlots);  // Bars x PixelsPerBar, not stored
    // Source 99: the descriptor of the open wave file, 0 = closed. Only this program opens it; a
    // number read from a file never becomes a descriptor.
    std::vector<int32_t> OpenFile = std::vector<int32_t>(kSampleSlots);
};

struct NumberRange {
    std::string Name;
    int32_t First = 0, Last = 0;
};

// The seven archives the engine reads sample data from. The MappedFile objects never move, so
// the engine may keep pointers to them while they are open.
enum ArchiveSlot { kCacheArchive, kMainArchive, kPartnerArchive, kExtraArchive1, kArchiveCount = kExtraArchive1 + 4 };

struct ArchiveSet {
    std::array<MappedFile, kArchiveCount> Files;
    std::array<int64_t, kArchiveCount> Length{};  // 0 when not open
};

// One button of the browser page now shown.
struct BrowserButton {
    int Sample = 0;
    int X = 0, Y = 0;  // layout coordinates of the top-left corner
    int Marked = 0;    // 0/1
};

// The browser page, its scroll position, marks and the sample being dragged from it.
struct BrowserState {
    int FirstRow = 0, PendingFirstRow = 0;
    int RowCount = 1;
    bool MoreRows = false;
    std::array<BrowserButton, 700> PageButtons{};
    int ButtonCount = 0;
    bool MarksValid = false;
    int MarkRow = 0;
    int CurrentSample = 0;       // sample last picked (browser or arrangement); 0 = none
    int SelectedSample = 0;      // picked in the browser by the last press (double click pre-listens)
    int PreListenCutStart = 0, PreListenCutEnd = 0;  // cuts of a placed sample picked
    int DraggedSample = 0;
    bool DragRunning = false;    // a sample drag from the browser runs
    int DragPressX = 0, DragPressY = 0;  // window point of the press that started it
    int DragStartX = 0, DragStartY = 0;  // picture place at that press
    bool ShowCurrentMarked = false;
    bool MultiDrag = false;
    int MultiX = 0, MultiY = 0, MultiW = 0, MultiH = 0;  // frame around the marked buttons (window)
};

// The browser's sample orders (Library::SortMode).
enum SortModes : int { kSortImport = 1, kSortAlphabetical = 2, kSortHarmonic = 4, kSortLength = 8 };

struct Library {
    SampleTable Samples;
    std::array<NumberRange, 21> NumberRanges;
    ArchiveSet Archives;

    // Settings carried by the library file header (SampleDir and MixPath live in Startup).
    bool QuickHelp = false;
    std::array<std::string, 4> LibraryText;        // kept, not used
    std::array<std::string, 4> ExtraArchivePath;   // extra archives 1..4; relative paths lie in SampleDir
    std::string MainArchiveEngineName;
    std::string MainArchivePath, CacheArchivePath;
    // User samples: the folder of the file last entered (a moved file is looked for there) and
    // where the last import dialog ended (the next one starts there). Both live for the run.
    std::string LastUserDirectory, LastImportDirectory;

    // Sort lists, positions 1-based as the browser counts them (index 0 unused).
    int SortMode = kSortImport;  // a SortModes value
    std::array<int, kListBlocks + 1> GroupListEnd{};
    std::vector<int16_t> ImportOrder = std::vector<int16_t>(kSampleSlots + 1);
    std::vector<int16_t> DisplayOrder = std::vector<int16_t>(kSampleSlots + 1);

    // The installer's copy step.
    std::vector<int16_t> CopyList;    // sample numbers, closed by the first entry <= 0
    std::vector<uint8_t> CopyBuffer;  // kCopyBufferSize bytes while allocated

    // Browser state that sorting touches.
    int BrowserGroup = 0;   // group shown, 0..17
    int BrowserSample = 0;  // sample last picked in the browser
    BrowserState Browser;
};

}  // namespace nubo
