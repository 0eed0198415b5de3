/*
 * Parses the page description texts into a Screen and reports problems only through the Message
 * hook. ReadPkonst fills the name-to-number maps, which ReadLine, SzenenEinlesen, ReadKFile and
 * ApplyPageTexts then use to resolve object names, so pkonst has to be read before them.
 * SzenenEinlesen assigns scenes, kinds and scene pictures and ends with JustageObjekte, whose
 * results depend on the coordinates that ReadKFile stores. ReadFonts fills the font table, and
 * DeriveMetrics sets the sizes that depend on the layout. Numbers pass through Val and truncated,
 * so damaged text gives 0 or clamped values instead of failing.
 */
#include "screen/page_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace nubo {

// Each line comes back without its '\n' and without a trailing '\r', so CRLF and LF files read
// alike, and the last line needs no newline. A final '\n' leaves pos_ at the end, so it adds no
// extra empty line, and empty text gives no lines at all.
bool LineSource::Next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    size_t eol = text_.find('\n', pos_);
    if (eol == std::string_view::npos) eol = text_.size();
    line.assign(text_.substr(pos_, eol - pos_));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = eol + 1;
    return true;
}

std::string Trim(std::string_view s) {
    // The casts to unsigned char keep isspace defined for bytes above 127, which are negative
    // where char is signed.
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

namespace {

// Parses a number at the start of s; returns characters used (0: none).
size_t parseNumber(std::string_view s, double& out) {
    // Accepts an optional sign, digits, and one '.' followed by more digits; there is no exponent.
    // A lone "-" or "." counts as no number and leaves out untouched. Example: "12.5x" gives 12.5
    // and uses 4 characters.
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    double v = 0;
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        v = v * 10 + (s[i++] - '0');
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        double f = 0.1;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            // f scales each fraction digit in turn, so "0.25" adds 2*0.1 and then 5*0.01.
            v += (s[i++] - '0') * f;
            f /= 10;
            digits = true;
        }
    }
    if (!digits) return 0;
    out = neg ? -v : v;
    return i;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

void message(const PageReaderHooks& h, const std::string& text, const std::string& title, bool warning) {
    if (h.Message) h.Message(text, title, warning);
}

// Object numbers index Objects directly, and the writes below are guarded by this range check.
bool validObject(int n) { return n >= 0 && n < kObjectCount; }

// Whole part of a number, kept inside int so that damaged files cannot overflow a conversion.
int truncated(double v) {
    // NaN compares unequal to itself and becomes 0. Other values are clamped into int range, and
    // the conversion then drops the fraction toward zero, so -3.7 gives -3.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

constexpr int kMaxFontSize = 400;

int wholeNumber(std::string_view s) {
    // Unlike truncated, this rounds: "3.6" gives 4. Values beyond int saturate at the int limits.
    double v = Val(s);
    v = std::nearbyint(v);  // halves to the even neighbour
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return int(v);
}

}  // namespace

double Val(std::string_view s) {
    // Only blanks and tabs are skipped, and any text after the number is ignored, so "12abc" gives
    // 12 and "abc" gives 0.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    double v = 0;
    parseNumber(s.substr(i), v);
    return v;
}

bool IsNumeric(std::string_view s) {
    std::string t = Trim(s);
    double v = 0;
    // The parse must use every trimmed character: " 12 " is numeric, while "12abc" and "1e3" are
    // not.
    return !t.empty() && parseNumber(t, v) == t.size();
}

std::string ReadLine(LineSource& f, const Screen& s, int& number, const PageReaderHooks& hooks, bool* found) {
    // found is cleared first, so a caller sees false at the end of the file and for lines without
    // brackets.
    if (found) *found = false;
    std::string line;
    while (f.Next(line)) {
        size_t paren = line.find('(');
        // Everything from the first '(' on is dropped, so a line that starts with '(' counts as
        // empty and is skipped.
        std::string value = Trim(paren == std::string::npos ? std::string_view(line) : std::string_view(line).substr(0, paren));
        if (value.empty()) continue;
        if (line.find('[') != std::string::npos && line.find(']') != std::string::npos) {
            // The name is looked up lowercased, which matches how ReadPkonst stores its keys. A
            // miss leaves number as it was.
            auto it = s.ConstantsByName.find(Lower(value));
            if (it != s.ConstantsByName.end()) {
                number = it->second;
                if (found) *found = true;
            } else {
                message(hooks, "Eintrag in Seitendatei: " + value + " kann nicht in pkonst gefunden werden", "", false);
            }
        }
        // Empty values are skipped, so "" can only mean the end of the file, and callers use it as
        // their stop signal.
        return value;
    }
    return "";
}

void ReadPkonst(std::string_view text, Screen& s, const PageReaderHooks& hooks) {
    LineSource f(text);
    // The file is made of pairs of a name line and a number line. previousNumber keeps the number
    // line of the previous pair, so the report shows where the pairing broke.
    std::string nameLine, numberLine, previousNumber;
    while (f.Next(nameLine)) {
        std::string name = Trim(nameLine);
        // A name on the very last line gets an empty number, which Val turns into 0.
        if (!f.Next(numberLine)) numberLine.clear();
        // A number where a name belongs means the pairs have slipped.
        if (IsNumeric(name) && Val(name) > 10)
            message(hooks, "Fehler in pkonst: " + name + " " + previousNumber, "", false);
        previousNumber = numberLine;
        if (name.empty()) continue;
        std::string numberText = Trim(numberLine);
        int n = truncated(Val(numberText));
        s.ConstantsByName.emplace(Lower(name), n);  // the first entry of a name stays
        // emplace never replaces an entry, so in both maps the first name or number wins. Names
        // outside the object range still enter the maps.
        s.ConstantsByNumber.emplace(n, name);
        if (!validObject(n)) continue;
        s.HighestObject = std::max(s.HighestObject, n);
        s.Objects[size_t(n)].ObjectName = name;
    }
}

// Headers match case-insensitively and map to their position plus one: ":Hauptbild" gives 1, and
// ":Mixer" gives 4, whose SceneBitOf is 8.
int SceneNumberOf(std::string_view header) {
    static const char* const kHeaders[] = {":Hauptbild", ":Soundgruppen", ":Drumpads", ":Mixer", ":Timestretch",
                                           ":Matrix", ":Effect", ":Intro", ":Splashscreen"};
    for (int i = 0; i < 9; ++i)
        if (equalsNoCase(header, kHeaders[i])) return i + 1;
    return 0;
}

int KindOf(std::string_view word) {
    static const std::pair<const char*, int> kKinds[] = {
        {"Special", kSpecial}, {"Regler", kRegler}, {"Help", kHelp}, {"RollOverButton", kRollOverButton},
        {"OnOffRollOverButton", kOnOffRollOverButton}, {"OnOffButton", kOnOffButton},
        {"RadioButton", kRadioButton}, {"Animation", kAnimation}, {"Button", kButton}, {"QRegler", kQRegler},
        {"Platzhalter", -1}};
    // Matches are whole-word and case-insensitive, so the order of the table does not matter.
    for (auto& [w, k] : kKinds)
        if (equalsNoCase(word, w)) return k;
    return -2;
}

void SzenenEinlesen(std::string_view text, Screen& s, int originX, int originY, const PageReaderHooks& hooks) {
    LineSource f(text);
    // scene and bit keep the values of the last known header until another known header follows.
    int scene = 0, bit = 0;
    int number = 0;
    int badLines = 0;
    bool found = false;
    std::string value = ReadLine(f, s, number, hooks, &found);
    // badLines counts over the whole text, not only lines in a row. The fifth bad line or unknown
    // kind ends the pass and leaves the rest unread.
    while (!value.empty() && badLines < 5) {
        if (value[0] == ':') {
            int n = SceneNumberOf(value);
            if (n == 0) {
                message(hooks, "Fehler im Text ''seiten'' bei " + value, "Unbekannte Seitenbezeichnung", true);
            } else {
                scene = n;
                bit = SceneBitOf(n);
            }
            // The scene's pictures; after an unknown header they belong to no scene and are dropped.
            int slot = 0;
            for (;;) {
                value = ReadLine(f, s, number, hooks, &found);
                if (value.empty() || value[0] == ':' || (value.size() > 1 && value[1] == '_')) break;
                // Names beyond kScenePictureSlots are read and skipped.
                if (n != 0 && slot < kScenePictureSlots) s.ScenePictures[size_t(scene)][size_t(slot)] = value;
                ++slot;
            }
            continue;
        }
        // An entry is the object's name line, then its kind line, then lines that depend on the
        // kind: the state and knob picture for kRegler and kQRegler, and the group (with a help
        // line for two of the groups) for kRadioButton.
        if (value.size() > 1 && value[1] == '_') {
            // An entry whose name is missing in pkonst is read to its end and dropped, so that it
            // cannot overwrite the object of the previous entry.
            bool apply = found && validObject(number);
            ScreenObject dummy;
            // The dummy still receives the kind and state, so the lines are read in step with the
            // file whether or not the entry is applied.
            ScreenObject& o = apply ? s.Objects[size_t(number)] : dummy;
            if (apply) {
                s.HighestObject = std::max(s.HighestObject, number);
                o.ObjectName = value;
                o.Scenes = uint16_t(o.Scenes | bit);
            }
            // This ReadLine can change number when the kind line carries brackets, but apply has
            // already been decided by then.
            std::string kindWord = ReadLine(f, s, number, hooks);
            int kind = KindOf(kindWord);
            if (kind == -2) {
                message(hooks, "Fehler im Text ''seiten'' bei : " + kindWord, "Unbekannter Konstantentyp", true);
                ++badLines;
            } else if (kind >= 0) {
                o.Kind = int16_t(kind);
            }
            if (kind == kRegler || kind == kQRegler) {
                // For a dropped entry the knob name is still read, so the next ReadLine starts at
                // the next entry.
                o.State = truncated(Val(ReadLine(f, s, number, hooks)));
                std::string knob = ReadLine(f, s, number, hooks);
                if (apply && hooks.LoadPicture) o.KnobPicture = hooks.LoadPicture(knob);
            } else if (kind == kRadioButton) {
                std::string group = ReadLine(f, s, number, hooks);
                // Only these three words set a group. Aufnahmegruppe reads no help line, and an
                // unknown word reads nothing more.
                if (equalsNoCase(group, "Aufnahmegruppe")) {
                    o.Group = kRadioRecording;
                } else if (equalsNoCase(group, "Drumgruppe")) {
                    o.Group = kRadioDrums;
                    o.HelpText = ReadLine(f, s, number, hooks);
                } else if (equalsNoCase(group, "Soundgruppe")) {
                    o.Group = kRadioSoundGroups;
                    o.HelpText = ReadLine(f, s, number, hooks);
                }
            } else if (kind == kSpecial && apply && (bit == kSceneIntro || bit == kSceneSplash) && hooks.IntroKey) {
                const auto& c = o.Coords;
                // The hook receives the box size c[8], c[9] first and then c[2] to c[7]; only the
                // position gets the window origin.
                int values[8] = {c[8], c[9], c[2], c[3], c[4], c[5], c[6], c[7]};
                hooks.IntroKey(value, c[0] + originX, c[1] + originY, values);
            }
        } else {
            ++badLines;  // bad lines are counted, not reported
        }
        if (badLines >= 5) break;
        value = ReadLine(f, s, number, hooks, &found);
    }
    // Runs after the loop, including when bad lines stopped it early.
    JustageObjekte(s);
}

void JustageObjekte(Screen& s) {
    // Moves the picture source so it sits at the same offset from anchor a as the object sits on
    // screen, and selects slot 1. Example: o at (100,50) and a at (80,40) with a.c[2]=300,
    // a.c[3]=20, a.c[9]=10 give c[2]=320, c[3]=30, c[4]=320 and c[5]=50-40+40+10=60.
    auto adjust = [&](ScreenObject& o, const ScreenObject& a) {
        o.PictureSlot = 1;
        o.Coords[2] = int16_t(a.Coords[2] + o.Coords[0] - a.Coords[0]);
        o.Coords[3] = int16_t(a.Coords[3] + o.Coords[1] - a.Coords[1]);
        o.Coords[4] = o.Coords[2];
        o.Coords[5] = int16_t(o.Coords[1] - a.Coords[1] + 2 * a.Coords[3] + a.Coords[9]);
    };
    int last = std::min(s.HighestObject, kObjectCount - 1);
    // Object 0 is skipped. Mixer membership wins over stretch, and a stretch object that is also
    // in the sound scene stays on slot 0 like all the others.
    for (int n = 1; n <= last; ++n) {
        ScreenObject& o = s.Objects[size_t(n)];
        if (o.Scenes & kSceneMixer) adjust(o, s.Objects[P_MIXER]);
        else if ((o.Scenes & kSceneStretch) && !(o.Scenes & kSceneSound)) adjust(o, s.Objects[P_STRETCH]);
        else o.PictureSlot = 0;
    }
    // Set after the loop, so the browser uses slot 1 whatever its scenes are.
    s.Objects[P_BROWSER].PictureSlot = 1;
}

std::string KFileName(int layoutWidth) {
    switch (layoutWidth) {
        case 640: return "k_640";
        case 800: return "k_800";
        case 1024: return "k_1024";
        case 1152: return "k_1152";
        default: return "k_1280";
    }
}

void ReadKFile(std::string_view text, const std::string& fileName, Screen& s, int layoutScale,
               const PageReaderHooks& hooks) {
    LineSource f(text);
    std::string line;
    int previous = 0;
    // Each block is a name line followed by ten value lines.
    while (f.Next(line)) {
        size_t paren = line.find('(');
        std::string name = Trim(paren == std::string::npos ? std::string_view(line) : std::string_view(line).substr(0, paren));
        if (IsNumeric(name) && Val(name) > 10) message(hooks, "Fehler in " + fileName + ":     " + name, "", false);
        auto it = s.ConstantsByName.find(Lower(name));
        // An unnamed block follows its predecessor; at the top of the number range there is none.
        int n = it != s.ConstantsByName.end() ? it->second : previous < INT_MAX ? previous + 1 : previous;
        previous = n;
        if (validObject(n)) s.HighestObject = std::max(s.HighestObject, n);
        for (int i = 0; i < 10; ++i) {
            if (!f.Next(line)) return;  // the end of the file ends the loop, also inside a block
            // Blocks outside the object range still use up their ten lines, so the next block's
            // name line stays in step.
            if (!validObject(n)) continue;
            // The division comes after the multiplication, so 100 with scale 50 gives 125; the
            // result is then clamped to the int16_t range.
            long v = long(truncated(Val(Trim(line)))) * layoutScale / 40;
            s.Objects[size_t(n)].Coords[size_t(i)] = int16_t(std::clamp(v, -32768L, 32767L));
        }
    }
}

void ReadFonts(std::string_view text, Screen& s, const PageReaderHooks& hooks) {
    LineSource f(text);
    int number = 0;
    // Records fill indexes 0 to kFontIndexes-1 of a row before the row advances. Records past
    // kFontRows are read and dropped.
    int row = 0, index = 0;
    for (;;) {
        std::string v[6];
        for (auto& x : v) x = ReadLine(f, s, number, hooks);
        if (v[5].empty()) return;  // the file ended inside (or before) a record
        if (row < kFontRows) {
            FontRecord& r = s.FontTable[size_t(row)][size_t(index)];
            r.Name = v[0];
            // Any word other than "bold", case ignored, gives a regular font.
            r.Bold = equalsNoCase(v[1], "bold");
            // A size no screen can show is damage: the layout's own size stands instead (0).
            int size = wholeNumber(v[2]);
            r.Size = size >= 1 && size <= kMaxFontSize ? size : 0;
            r.XOffset = wholeNumber(v[3]);
            r.YOffset = wholeNumber(v[4]);
            r.Third = wholeNumber(v[5]);
        }
        if (++index == kFontIndexes) {
            index = 0;
            ++row;
        }
    }
}

void ApplyPageTexts(const std::vector<std::pair<std::string, std::string>>& entries, Screen& s) {
    for (const auto& [keyLine, rawText] : entries) {
        size_t paren = keyLine.find('(');
        // Only the part of the key before '(' is used. Keys with prefixes other than the three
        // below are ignored.
        std::string key = Trim(paren == std::string::npos ? std::string_view(keyLine) : std::string_view(keyLine).substr(0, paren));
        std::string text = Trim(rawText);
        if (startsWithNoCase(key, "H_")) {
            // The help text goes to the first object, among the first kHelpSearchLimit, whose name
            // equals the key; with no match the text is dropped.
            for (int n = 0; n < kHelpSearchLimit && n < kObjectCount; ++n) {
                if (equalsNoCase(s.Objects[size_t(n)].ObjectName, key)) {
                    s.Objects[size_t(n)].HelpText = text;
                    break;
                }
            }
        } else if (startsWithNoCase(key, "DISK")) {
            // Duplicate keys are kept in file order, and DiskText returns the first of them.
            s.DiskTexts.emplace_back(key, text);
        } else if (startsWithNoCase(key, "DLG")) {
            s.DialogTexts.emplace_back(key, text);
        }
    }
}

std::string DiskText(const Screen& s, std::string_view key) {
    for (const auto& [k, t] : s.DiskTexts)
        if (equalsNoCase(k, key)) return t;
    return "";
}

void DeriveMetrics(Screen& s, int layoutDivisor, int layoutHeight, int layoutScale) {
    // The divisor is raised to at least 1, so 0 cannot divide. Example with d=2: 500 pixels per
    // bar, track height 320, pitch 354 (or 18 when the layout is under 500 high), and marker size
    // 60.
    int d = std::max(layoutDivisor, 1);
    s.PixelsPerBar = 1000 / d;
    s.TrackHeight = 640 / d;
    s.TrackPitch = layoutHeight < 500 ? 18 : 708 / d;
    // This is integer arithmetic: scale 50 gives 10, and scale 44 gives 8.
    s.QAbstand = layoutScale * 8 / 40;
    s.MarkerSize = 120 / d;
}

void SetBarDivisionTexts(Screen& s) {
    static const char* const kTexts[16] = {
        "   1/16 (1/4)", "   2/16        ", "   3/16 (2/8)", "   4/16        ", "   5/16 (2/4)",
        "   6/16        ", "   7/16 (4/8)", "   8/16        ", "   9/16 (3/4)", " 10/16        ",
        " 11/16 (6/8)", " 12/16        ", " 13/16 (4/4)", " 14/16        ", " 15/16 (8/8)", " 16/16        "};
    // Entry i labels i+1 sixteenths.
    for (size_t i = 0; i < 16; ++i) s.BarDivisionTexts[i] = kTexts[i];
}

}  // namespace nubo
