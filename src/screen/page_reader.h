#pragma once
// The readers of the page description files: "pkonst", "seiten", the k files and "fonts", and the
// language file's page texts. They work on a Screen only and report through hooks, so the skin
// generator reads the same files with the same code as the program.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program/screen_state.h"

namespace nubo {

struct PageReaderHooks {
    // An OK box (warning = false) or a warning box with a title.
    std::function<void(const std::string& text, const std::string& title, bool warning)> Message;
    // LadepublicBild: the picture-cache index of a knob picture name.
    std::function<int(const std::string& name)> LoadPicture;
    // GFX_IntroSetKey for Special objects of the Intro and Splashscreen scenes.
    std::function<void(const std::string& key, int x, int y, const int values[8])> IntroKey;
};

// The lines of a text file, read one after another.
class LineSource {
public:
    explicit LineSource(std::string_view text) : text_(text) {}
    bool Next(std::string& line);  // false at the end of the file
private:
    std::string_view text_;
    size_t pos_ = 0;
};

// BASIC's Val: the number at the start of the text (blanks skipped), 0 when there is none.
double Val(std::string_view s);
// True when the whole (trimmed) text is a number.
bool IsNumeric(std::string_view s);
std::string Trim(std::string_view s);
std::string Lower(std::string_view s);

// The next value line of "seiten" or "fonts": the text before "(" trimmed, empty lines skipped,
// "" at the end. A line with "[" and "]" is an object reference: its number goes to `number`
// (unchanged and reported when the name is not in pkonst; `found` tells which).
std::string ReadLine(LineSource& f, const Screen& s, int& number, const PageReaderHooks& hooks,
                     bool* found = nullptr);

void ReadPkonst(std::string_view text, Screen& s, const PageReaderHooks& hooks);
// One pass over "seiten"; the origin is added to intro registrations. Runs JustageObjekte at the end.
void SzenenEinlesen(std::string_view text, Screen& s, int originX, int originY, const PageReaderHooks& hooks);
// The k file of a layout: ten coordinates per object, scaled by layoutScale / 40.
void ReadKFile(std::string_view text, const std::string& fileName, Screen& s, int layoutScale,
               const PageReaderHooks& hooks);
void ReadFonts(std::string_view text, Screen& s, const PageReaderHooks& hooks);
// "H_" help texts, "DISK" and "DLG" entries of the language file.
void ApplyPageTexts(const std::vector<std::pair<std::string, std::string>>& entries, Screen& s);
void JustageObjekte(Screen& s);
void DeriveMetrics(Screen& s, int layoutDivisor, int layoutHeight, int layoutScale);
void SetBarDivisionTexts(Screen& s);

// "k_640", "k_800", "k_1024", "k_1152", else "k_1280".
std::string KFileName(int layoutWidth);
// The scene number (1..9) and bit of a header such as ":Mixer"; 0 when unknown.
int SceneNumberOf(std::string_view header);
inline int SceneBitOf(int sceneNumber) { return sceneNumber >= 1 && sceneNumber <= 9 ? 1 << (sceneNumber - 1) : 0; }
// The kind code of a kind word; -1 for "Platzhalter" (kind unchanged), -2 when unknown.
int KindOf(std::string_view word);
// DiskText(key): the first "DISK" text with that key, case ignored; "" when there is none.
std::string DiskText(const Screen& s, std::string_view key);

}  // namespace nubo
