// The hyper generator's sounds: the sound list read into menus, stepping through the entries and
// preparing the chosen one for the studio voice.
#include "studios/hyper_sounds.h"

#include <cctype>
#include <cstdlib>

#include "platform/files.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "studios/effects.h"

namespace nubo {

namespace {

constexpr const char* kGroupCaptions[] = {"Bass", "Drums", "Effects", "Synths"};
// Entries whose submenu index reaches its group's count still get a MenuPosition key but no menu
// item, so they stay reachable only by stepping.
constexpr int kSubmenus[] = {12, 6, 6, 13};  // the submenus each group can hold

// The numeric value of the text's start, as Basic's Val reads it: spaces, a sign, digits, a fraction.
double leadingValue(const std::string& s) {
    // Only the leading run counts: "  12a" reads 12, and "x5" leaves the number empty, which atof
    // reads as 0.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::string number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) number += s[i++];
    return std::atof(number.c_str());
}

std::string sampleFolder(const Program& p) { return ToNativePath(WithSlash(p.start.RootDir) + "zeb/"); }

// The entries the list filled: stepping goes round these (and entry 0 once a sample was dropped).
int lastEntry(const Program& p) {
    const HyperSounds& h = p.studios.Hyper;
    int last = kHyperEntries;
    while (last > 1 && h.FileName[size_t(last)].empty()) --last;
    return last;
}

const MappedFile* openArchive(const Program& p, ArchiveSlot slot) {
    const MappedFile& f = p.library.Archives.Files[size_t(slot)];
    // An unmapped archive gives null, which PrepareHyperSound treats as an unknown source.
    return f.Data() ? &f : nullptr;
}

}  // namespace

std::string HyperDisplayName(const std::string& fileLine, const std::string& nameLine, int entry) {
    std::string name = nameLine;
    if (name.size() < 5 && fileLine.size() > 9) name += fileLine.substr(5, fileLine.size() - 9);
    name = Trim(name.size() > 3 ? name.substr(3) : std::string());
    if (leadingValue(name.size() > 3 ? name.substr(name.size() - 3) : name) > 0)
        name.erase(name.size() > 3 ? name.size() - 3 : 0);
    return name + " (" + std::to_string(entry) + ")";
}

std::string DroppedHyperName(const std::string& sampleName) {
    std::string name = Trim(sampleName);
    return name.size() > 20 ? "[" + name.substr(0, 20) + "...]" : "[" + name + "]";
}

void LadeHypMenu(Program& p) {
    // A missing list gives no entries and empty menus.
    std::string text;
    ReadTextFile(ToNativePath(WithSlash(p.start.ProgramDir) + "hypsound"), text);
    BuildHypMenu(p, text);
}

void BuildHypMenu(Program& p, const std::string& text) {
    HyperSounds& h = p.studios.Hyper;
    // The four group items are rebuilt from scratch, so entry 0's extra item, pushed after them,
    // is dropped here and re-added below.
    h.Menu.assign(4, MenuItem{});
    for (int g = 0; g < 4; ++g) h.Menu[size_t(g)].Caption = kGroupCaptions[g];
    h.MenuPosition.clear();
    // Entry 0 is left alone: a dropped sample's name survives a rebuild.
    for (int i = 1; i <= kHyperEntries; ++i) {
        h.FileName[size_t(i)].clear();
        h.DisplayName[size_t(i)].clear();
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Stripping '\r' lets lists with CRLF line ends give the same captions and file names.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    const std::string folder = sampleFolder(p);
    char previousGroup = 0;
    std::string previousCaption;
    int submenu = 0, position = 0;
    // Three lines an entry; a partial one at the end is left out.
    for (int i = 1; i <= kHyperEntries && size_t(3 * i) <= lines.size(); ++i) {
        const std::string& file = lines[size_t(3 * i - 3)];
        const std::string& placement = lines[size_t(3 * i - 1)];
        h.FileName[size_t(i)] = file;
        h.DisplayName[size_t(i)] = HyperDisplayName(file, lines[size_t(3 * i - 2)], i);
        const char group = placement.size() > 1 ? placement[1] : ' ';
        const std::string caption = placement.size() > 3 ? placement.substr(3) : std::string();
        // Submenus and positions number consecutive entries. A new group starts both at 0. A
        // different caption (case ignored) opens the next submenu. The same caption adds the next
        // position.
        if (i == 1 || group != previousGroup) {
            submenu = 0;
            position = 0;
        } else if (Lower(caption) != Lower(previousCaption)) {
            ++submenu;
            position = 0;
        } else {
            ++position;
        }
        previousGroup = group;
        previousCaption = caption;
        const int g = group - '0';
        // The key (position, group*100+submenu) is what ShowHyperMenu rebuilds from a menu path
        // and SetHyper looks up. A later entry with the same key replaces an earlier one.
        h.MenuPosition[{position, g * 100 + submenu}] = i;
        // Submenus past a group's count number their entries but show no item.
        if (g < 0 || g > 3 || submenu >= kSubmenus[g]) continue;
        std::vector<MenuItem>& submenus = h.Menu[size_t(g)].Children;
        // Resizing fills any skipped slots with default items, so indexes stay equal to the
        // numbering above.
        if (submenus.size() <= size_t(submenu)) submenus.resize(size_t(submenu) + 1);
        MenuItem& sub = submenus[size_t(submenu)];
        sub.Caption = caption;
        if (sub.Children.size() <= size_t(position)) sub.Children.resize(size_t(position) + 1);
        MenuItem& item = sub.Children[size_t(position)];
        item.Caption = h.DisplayName[size_t(i)];
        // An item can only be chosen when its file exists in the sample folder.
        item.Enabled = FileExists(folder + ToNativePath(file));
    }
    for (MenuItem& group : h.Menu) group.Enabled = !group.Children.empty();
    // Entry 0 becomes a fifth top-level item; ShowHyperMenu maps top index 4 to kExtraMenuField.
    if (!h.DisplayName[0].empty()) h.Menu.push_back(MenuItem{h.DisplayName[0]});
}

std::vector<MenuItem> HyperMenu(const Program& p) { return p.studios.Hyper.Menu; }

void SelectHyperEntry(Program& p, int entry) {
    // Unlike SetHyper, this only records the entry; the sound is not prepared until the next
    // MatrixPlay with MatrixStart::Neu.
    if (entry < 0 || entry > kHyperEntries) return;
    p.studios.Hyper.Current = entry;
}

void SetHyper(Program& p, int feld, int pos) {
    const HyperSounds& h = p.studios.Hyper;
    if (feld == kExtraMenuField) {
        SelectHyperEntry(p, 0);
    } else {
        auto it = h.MenuPosition.find({pos, feld});
        // A field and position that no entry was numbered with leave the current entry and
        // playback unchanged.
        if (it == h.MenuPosition.end()) return;
        SelectHyperEntry(p, it->second);
    }
    MatrixPlay(p, MatrixStart::Neu, 0);
}

void ShowHyperMenu(Program& p) {
    const auto& c = p.screen.Objects[T_HYPSOUND].Coords;
    MenuPath chosen = p.dialogs.PopupMenuTree(HyperMenu(p), c[0] + p.start.OriginX, c[1] + p.start.OriginY);
    const std::vector<int>& path = chosen.Indexes;
    // Three indexes are group, submenu and item. Any other path, such as an empty one when the
    // menu closes without a choice, does nothing.
    if (path.size() == 3 && path[0] >= 0 && path[0] < 4) SetHyper(p, path[0] * 100 + path[1], path[2]);
    else if (path.size() == 1 && path[0] == 4) SetHyper(p, kExtraMenuField, 0);
}

void HyperRauf(Program& p) {
    HyperSounds& h = p.studios.Hyper;
    // With entries 1 to 5, stepping up from 5 wraps to 0 when a sample was dropped, else to 1.
    // From 0 it goes to 1.
    if (h.Current >= lastEntry(p)) h.Current = h.SampleDropped ? 0 : 1;
    else ++h.Current;
    MatrixPlay(p, MatrixStart::Neu, 0);
}

void HyperRunter(Program& p) {
    HyperSounds& h = p.studios.Hyper;
    // Stepping down from 1 goes to entry 0 when a sample was dropped, else wraps to the last
    // entry. From 0 it wraps to the last entry.
    if (h.Current == 1) h.Current = h.SampleDropped ? 0 : lastEntry(p);
    else if (h.Current <= 0) h.Current = lastEntry(p);
    else --h.Current;
    MatrixPlay(p, MatrixStart::Neu, 0);
}

void DropOnHyperGenerator(Program& p, int sample) {
    if (sample < 1 || sample >= kSampleSlots) return;
    HyperSounds& h = p.studios.Hyper;
    h.DroppedSample = sample;
    h.DisplayName[0] = DroppedHyperName(p.library.Samples.Name[size_t(sample)]);
    h.SampleDropped = true;
    h.Current = 0;
    // Opening the scene plays it; a scene already open takes it at once.
    if (IsSceneVisible(p, kSceneMatrix)) {
        // The rebuild adds or renames the entry-0 item before the restart prepares the dropped
        // sample.
        LadeHypMenu(p);
        MatrixPlay(p, MatrixStart::Neu, 0);
    }
}

void PrepareHyperSound(Program& p) {
    const std::string& temp = p.start.EngineTempFile14;
    // Without an engine temp file, nothing is converted and the voice keeps its current source.
    if (temp.empty()) return;
    const HyperSounds& h = p.studios.Hyper;
    // The voice plays what the conversion left: nothing when it failed, never the sound before.
    RemoveFile(temp);
    bool prepared = false;
    if (h.Current >= 1) {
        const std::string& file = h.FileName[size_t(h.Current)];
        if (!file.empty())
            prepared = p.engine.RWavToTemp(sampleFolder(p) + ToNativePath(file), temp, 0, nullptr, 0, 0, 0);
    } else if (h.SampleDropped) {
        // Entry 0 by the dropped sample's source: its own file, or a slice of the archive holding it.
        const int s = h.DroppedSample, source = p.library.Samples.Source[size_t(s)];
        const SampleTable& st = p.library.Samples;
        const Library& lib = p.library;
        std::string name;
        const MappedFile* archive = nullptr;
        bool known = true;
        switch (source) {
            case kSourceFile: name = st.FilePath[size_t(s)]; break;
            case kSourceExtra1: case kSourceExtra2: case kSourceExtra3: case kSourceExtra4:
                name = st.FilePath[size_t(s)];
                // Example: kSourceExtra2 maps to archive slot kExtraArchive1 + 1, and
                // kSourceExtra4 always maps to kExtraArchive1 + 3.
                archive = &lib.Archives.Files[size_t(kExtraArchive1 + (source == kSourceExtra4 ? 3 : source - kSourceExtra1))];
                break;
            // For the cache, main and partner archives, an unmapped archive makes the source
            // unknown, so nothing is prepared.
            case kSourceCache: name = lib.CacheArchivePath; archive = openArchive(p, kCacheArchive); known = archive; break;
            case kSourceMain: name = lib.MainArchiveEngineName; archive = openArchive(p, kMainArchive); known = archive; break;
            case kSourcePartner: name = lib.MainArchivePath; archive = openArchive(p, kPartnerArchive); known = archive; break;
            default: known = false; break;
        }
        if (known)
            prepared = p.engine.RWavToTemp(name, temp, 0, archive, archive ? st.Offset[size_t(s)] : 0,
                                           archive ? st.ByteLength[size_t(s)] : 0, 0);
    }
    // The voice takes the prepared sound as its source; a failed one leaves it none: silence.
    p.engine.RWaveLaden(prepared ? temp : std::string(), 0, nullptr, 0, 0);
}

void ShowHyperSound(Program& p) {
    const HyperSounds& h = p.studios.Hyper;
    int entry = h.Current;
    // A current entry outside 0 to kHyperEntries shows an empty name.
    Textanzeige(p, "HyperSample", entry >= 0 && entry <= kHyperEntries ? h.DisplayName[size_t(entry)] : std::string());
}

}  // namespace nubo
