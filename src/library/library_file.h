#pragma once
// The library description file "l_demo20.inf": a header of settings, then one 12-value record
// per sample. Values stand one per line (commas separate values on one line too); strings are
// quoted, numbers decimal, the quick-help flag #TRUE# or #FALSE#.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

// Reads the user's copy (WindowsDir) when it exists, else the installed file.
void LoadZEBs(Program& p);
// Parses a library file into the settings and the SampleTable. A damaged record is skipped;
// false when the file cannot be read. The file is read as a stream: whatever it holds, no more
// than one record is kept at a time.
bool ReadLibraryFile(Program& p, const std::string& path);
void ReadLibraryText(Program& p, std::string_view text);

// The reader itself, fed the file's text in pieces of any size.
class LibraryTextReader {
public:
    explicit LibraryTextReader(Program& p) : p_(p) {}
    void Feed(std::string_view piece);
    // The end of the text: its last line, and a last record whose terminator is missing.
    void Finish();

    // Longer values are cut here: no value of the format comes near (paths, names, numbers).
    static constexpr size_t kMaxValue = 65536;

private:
    enum class State { Lead, Unquoted, Quoted, AfterQuote, AfterComma };
    void take(char c);
    void endLine();
    void endValue();
    void value(std::string& text);
    void record();

    Program& p_;
    State state_ = State::Lead;
    bool lineStarted_ = false;  // a byte since the last line end
    bool heldCr_ = false;       // a carriage return that ends the line if a line feed follows
    std::string text_;
    size_t kept_ = 0;           // text_ without its trailing blanks
    size_t count_ = 0;          // values so far
    std::string record_[12];
    size_t inRecord_ = 0;
};
// The file's text for the current settings and table (sets Offset 0 for samples with a FilePath).
std::string LibraryFileText(Program& p);
// Writes it atomically; false when the file could not be written.
bool WriteLibraryFile(Program& p, const std::string& path);
// PixelWidth = Bars x PixelsPerBar (1000 / LayoutDivisor: 25, 31, 40, 45, 50) for every sample.
void SetPixelWidths(Program& p);

}  // namespace nubo
