// The file dialogs, drawn in the window: a folder's list filtered by extension, a name field,
// the save dialog's song and composer fields and "include wave files" box; mouse and keyboard.
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/ui/text_edit.h"
#include "engine/ui/window_dialogs.h"
#include "platform/files.h"
#include "platform/session_end.h"
#include "platform/vkeys.h"

namespace nubo {

namespace fs = std::filesystem;

namespace {

constexpr int kWheelRows = 3;  // list rows a wheel notch scrolls
const uint32_t kPanel = 0xFF23272Eu, kBorder = 0xFF4A90D9u, kTitleBar = 0xFF1A1D22u, kText = 0xFFE8EAEDu,
               kDim = 0xFF9AA3AEu, kField = 0xFF15181Cu, kRowSel = 0xFF2F5C8Fu, kRowAlt = 0xFF272C33u,
               kButton = 0xFF343A44u, kFolder = 0xFFE0B050u, kTextSel = 0xFF2F5C8Fu;

// One list line; size is only read for files and stays 0 for folders and the ".." line.
struct Entry {
    std::string name;
    bool dir = false;
    uintmax_t size = 0;
};

// A case-insensitive suffix match; the name must be longer than the extension, and an empty list
// matches nothing.
bool hasExtension(const std::string& name, const std::vector<std::string>& exts) {
    for (const std::string& e : exts)
        if (name.size() > e.size() && strcasecmp(name.c_str() + name.size() - e.size(), e.c_str()) == 0) return true;
    return false;
}

// From 1 MiB, megabytes with one decimal (1048576 gives "1.0 MB"); below, kilobytes rounded up, so
// 1 byte gives "1 KB" and 1536 gives "2 KB".
std::string sizeText(uintmax_t bytes) {
    char buf[32];
    if (bytes >= 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    else std::snprintf(buf, sizeof buf, "%ju KB", (bytes + 1023) / 1024);
    return buf;
}

// The order is the Tab order; kFocusCount is the cycle length when the save fields are shown.
enum Focus { kList, kName, kSong, kComposer, kFocusCount };

// One run of a file dialog: the caller sets the public fields, calls Run once, then reads the
// fields and Folder() back.
class FileDialogView {
public:
    FileDialogView(Platform& pf, FileDialogKind kind, std::string folder, std::string title,
                   std::vector<std::string> exts, const std::function<void(const std::string&)>& preListen)
        : pf_(pf), kind_(kind), title_(std::move(title)), exts_(std::move(exts)), preListen_(preListen) {
        // The class joins folder_ and a name directly, so folder_ is kept through WithSlash; an
        // empty or missing folder falls back to the working directory.
        folder_ = folder.empty() || !DirExists(folder) ? WithSlash(fs::current_path().string()) : WithSlash(folder);
        focus_ = kind_ == FileDialogKind::SaveMix || kind_ == FileDialogKind::ExportWave ? kName : kList;
    }

    std::string song, composer, okLabel, extraLine;
    bool plus = false;
    bool saveExtras = false;
    std::string name;

    std::string Run();
    const std::string& Folder() const { return folder_; }

private:
    void list();
    void layout();
    void draw();
    void select(int row, bool toggle, bool range);
    void moveSelection(int delta);
    bool accept(std::string& result);
    std::string* field(Focus f) { return f == kName ? &name : f == kSong ? &song : f == kComposer ? &composer : nullptr; }
    // Moves the focus; a field entered so has its whole text selected, and typing replaces it.
    void focusOn(Focus f) {
        focus_ = f;
        allSelected_ = field(f) && !field(f)->empty();
    }
    // Typing, Backspace and Delete first remove a selected text.
    bool removeSelection(std::string* f) {
        if (!allSelected_ || !f) return false;
        f->clear();
        allSelected_ = false;
        return true;
    }
    int hitRow(int x, int y) const;

    Platform& pf_;
    FileDialogKind kind_;
    std::string title_;
    std::vector<std::string> exts_;
    // Held by reference, so the function it refers to must outlive the view.
    const std::function<void(const std::string&)>& preListen_;
    std::string folder_;
    std::vector<Entry> entries_;
    // selected_ is the cursor row, top_ the first visible row, anchor_ where a Shift range starts;
    // all index entries_.
    int selected_ = -1, top_ = 0, anchor_ = -1;
    std::set<int> marked_;  // several files, import only
    Focus focus_ = kList;
    bool allSelected_ = false;  // the focused field's text is selected as a whole

    FontSpec font_, bold_;
    int lineH_ = 16;
    Rect box_, listR_, nameR_, songR_, compR_, plusR_, okR_, cancelR_, upR_;
    int rows_ = 10;
};

// Rebuilds entries_ and resets cursor, scroll, marks and anchor, so any index kept from before is
// void.
void FileDialogView::list() {
    entries_.clear();
    std::error_code ec;
    if (fs::path(folder_).has_parent_path() && folder_ != "/") entries_.push_back({"..", true, 0});
    std::vector<Entry> dirs, files;
    // Errors come through error codes: an unreadable folder just ends the listing, leaving at most
    // the ".." line.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string n = it->path().filename().string();
        // Hidden names are skipped; folders are listed whatever their name, files only with a
        // wanted extension.
        if (n.empty() || n[0] == '.') continue;
        std::error_code e2;
        if (it->is_directory(e2)) dirs.push_back({n, true, 0});
        else if (hasExtension(n, exts_)) files.push_back({n, false, it->file_size(e2)});
    }
    // Folders come before files, each sorted without regard to case.
    auto byName = [](const Entry& a, const Entry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries_.insert(entries_.end(), dirs.begin(), dirs.end());
    entries_.insert(entries_.end(), files.begin(), files.end());
    selected_ = entries_.empty() ? -1 : 0;
    top_ = 0;
    marked_.clear();
    anchor_ = -1;
}

// Sizes everything from the picture; saveExtras and extraLine must be set first, since they
// reserve room below the list. For 1920x1080: font 17, a 960x720 box, centred.
void FileDialogView::layout() {
    Image& pic = pf_.Picture();
    font_ = {"Liberation Sans", std::clamp(pic.h / 62, 11, 18)};
    bold_ = font_;
    bold_.bold = true;
    pf_.MeasureText("Ag", font_, &lineH_);
    lineH_ = std::max(lineH_, font_.size + 3);
    // Half the picture wide and two thirds high, at least 480x400, but always 20 px inside each
    // edge.
    int w = std::min(pic.w - 40, std::max(480, pic.w / 2));
    int h = std::min(pic.h - 40, std::max(400, pic.h * 2 / 3));
    box_ = {(pic.w - w) / 2, (pic.h - h) / 2, w, h};
    int pad = 14, rowH = lineH_ + 6;
    int y = box_.y + lineH_ + 12 + 10;
    upR_ = {box_.x + box_.w - pad - 60, y, 60, rowH};
    y += rowH + 8;
    int bottom = box_.y + box_.h - pad - rowH;  // buttons
    okR_ = {box_.x + box_.w - pad - 2 * 110 - 10, bottom, 110, rowH};
    cancelR_ = {box_.x + box_.w - pad - 110, bottom, 110, rowH};
    int fieldsH = rowH + 8;
    if (saveExtras) fieldsH += 3 * (rowH + 6);
    if (!extraLine.empty()) fieldsH += lineH_ + 6;
    // The list takes what is left between the folder line and the fields, in whole rows, at least
    // 3.
    int listBottom = bottom - 10 - fieldsH;
    rows_ = std::max(3, (listBottom - y) / (lineH_ + 4));
    listR_ = {box_.x + pad, y, box_.w - 2 * pad, rows_ * (lineH_ + 4)};
    int fy = listR_.y + listR_.h + 10;
    // The widest label sets where every field starts, so the fields line up.
    int labelW = pf_.MeasureText("Composer:", font_) + 12;
    nameR_ = {box_.x + pad + labelW, fy, box_.w - 2 * pad - labelW, rowH};
    fy += rowH + 6;
    if (saveExtras) {
        songR_ = {nameR_.x, fy, nameR_.w, rowH};
        fy += rowH + 6;
        compR_ = {nameR_.x, fy, nameR_.w, rowH};
        fy += rowH + 6;
        plusR_ = {nameR_.x, fy, rowH, rowH};
    }
}

void FileDialogView::draw() {
    Image& pic = pf_.Picture();
    Fill(pic, box_, kBorder);
    Fill(pic, {box_.x + 2, box_.y + 2, box_.w - 4, box_.h - 4}, kPanel);
    Fill(pic, {box_.x + 2, box_.y + 2, box_.w - 4, lineH_ + 12}, kTitleBar);
    pf_.DrawText(pic, box_.x + 14, box_.y + 8, title_, bold_, kText, &box_);
    // Folder line and the up button.
    Rect folderClip{box_.x + 14, upR_.y, upR_.x - box_.x - 24, upR_.h};
    // The loop shortens the path from its front behind an ellipsis until it fits, keeping its last
    // folders readable.
    std::string shown = folder_;
    while (shown.size() > 4 && pf_.MeasureText(shown, font_) > folderClip.w) shown = "..." + shown.substr(4);
    pf_.DrawText(pic, folderClip.x, upR_.y + 3, shown, font_, kDim, &folderClip);
    Fill(pic, upR_, kButton);
    pf_.DrawText(pic, upR_.x + (upR_.w - pf_.MeasureText("Up", font_)) / 2, upR_.y + 3, "Up", font_, kText);
    // The list.
    Fill(pic, listR_, kField);
    int rowH = lineH_ + 4;
    for (int r = 0; r < rows_; ++r) {
        int i = top_ + r;
        if (i >= int(entries_.size())) break;
        Rect row{listR_.x, listR_.y + r * rowH, listR_.w - 8, rowH};
        bool sel = i == selected_ || marked_.count(i);
        Fill(pic, row, sel ? kRowSel : (r % 2 ? kRowAlt : kField));
        const Entry& e = entries_[size_t(i)];
        if (e.dir) Fill(pic, {row.x + 6, row.y + rowH / 2 - 4, 12, 9}, kFolder);
        pf_.DrawText(pic, row.x + 24, row.y + 2, e.name, font_, kText, &row);
        if (!e.dir) {
            std::string sz = sizeText(e.size);
            pf_.DrawText(pic, row.x + row.w - 8 - pf_.MeasureText(sz, font_), row.y + 2, sz, font_, kDim, &row);
        }
    }
    // Scroll bar.
    if (int(entries_.size()) > rows_) {
        // The bar's share of the height matches the visible share of entries, at least 12 px: 100
        // entries, 20 rows and a 400 px list give 80 px, sitting 160 px down at top_ 40.
        int barH = std::max(12, listR_.h * rows_ / int(entries_.size()));
        int barY = listR_.y + (listR_.h - barH) * top_ / std::max(1, int(entries_.size()) - rows_);
        Fill(pic, {listR_.x + listR_.w - 6, barY, 5, barH}, kDim);
    }
    if (entries_.empty()) pf_.DrawText(pic, listR_.x + 10, listR_.y + 6, "(no matching files here)", font_, kDim);
    // Fields.
    auto fieldBox = [&](const Rect& r, const std::string& label, const std::string& text, bool focused) {
        pf_.DrawText(pic, box_.x + 14, r.y + 3, label, font_, kText);
        Fill(pic, r, focused ? kBorder : 0xFF555D68u);
        Fill(pic, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kField);
        Rect clip{r.x + 4, r.y, r.w - 8, r.h};
        int tw = pf_.MeasureText(text, font_);
        // Text wider than the field is shifted left so its end and the caret stay in view.
        int tx = std::min(r.x + 6, r.x + r.w - 10 - tw);
        if (focused && allSelected_) Fill(pic, {tx - 1, r.y + 3, tw + 2, r.h - 6}, kTextSel, &clip);
        pf_.DrawText(pic, tx, r.y + 3, text, font_, kText, &clip);
        if (focused && !allSelected_) Fill(pic, {tx + tw + 1, r.y + 4, 2, r.h - 8}, kText, &clip);
    };
    fieldBox(nameR_, "File name:", name, focus_ == kName);
    if (saveExtras) {
        fieldBox(songR_, "Song:", song, focus_ == kSong);
        fieldBox(compR_, "Composer:", composer, focus_ == kComposer);
        Fill(pic, plusR_, 0xFF555D68u);
        Fill(pic, {plusR_.x + 1, plusR_.y + 1, plusR_.w - 2, plusR_.h - 2}, kField);
        if (plus) Fill(pic, {plusR_.x + 5, plusR_.y + 5, plusR_.w - 10, plusR_.h - 10}, kBorder);
        pf_.DrawText(pic, plusR_.x + plusR_.w + 10, plusR_.y + 3, "Include my wave files in the mix", font_, kText);
    }
    if (!extraLine.empty()) pf_.DrawText(pic, box_.x + 14, okR_.y - lineH_ - 10, extraLine, font_, kDim);
    for (auto [r, label] : {std::pair{okR_, okLabel}, std::pair{cancelR_, std::string("Cancel")}}) {
        Fill(pic, r, r == okR_ ? kBorder : 0xFF555D68u);
        Fill(pic, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kButton);
        pf_.DrawText(pic, r.x + (r.w - pf_.MeasureText(label, font_)) / 2, r.y + 3, label, font_, kText);
    }
    pf_.Invalidate(box_);
    pf_.Present();
}

// Uses draw's row height and the list's full width, scroll strip included; -1 outside the list or
// below the last entry.
int FileDialogView::hitRow(int x, int y) const {
    if (!listR_.contains(x, y)) return -1;
    int i = top_ + (y - listR_.y) / (lineH_ + 4);
    return i < int(entries_.size()) ? i : -1;
}

void FileDialogView::select(int row, bool toggle, bool range) {
    if (row < 0 || row >= int(entries_.size())) return;
    // Only import marks several files: Ctrl toggles a file row, Shift marks the files from anchor
    // to row and keeps the anchor; any other click, Ctrl on a folder included, clears the marks
    // and moves the anchor.
    bool multi = kind_ == FileDialogKind::ImportWave;
    if (multi && toggle && !entries_[size_t(row)].dir) {
        if (!marked_.erase(row)) marked_.insert(row);
    } else if (multi && range && anchor_ >= 0) {
        marked_.clear();
        for (int i = std::min(anchor_, row); i <= std::max(anchor_, row); ++i)
            if (!entries_[size_t(i)].dir) marked_.insert(i);
    } else {
        marked_.clear();
        anchor_ = row;
    }
    selected_ = row;
    // Scrolls just far enough to keep the cursor row visible.
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + rows_) top_ = selected_ - rows_ + 1;
    const Entry& e = entries_[size_t(row)];
    // A file row fills the name field and, in import, goes to the pre-listen routine, even when
    // Ctrl takes it out of the marks.
    if (!e.dir) {
        name = e.name;
        if (kind_ == FileDialogKind::ImportWave && preListen_) preListen_(folder_ + e.name);
    }
}

// A plain select, so marks are cleared; Home and End pass the entry count to reach the ends.
void FileDialogView::moveSelection(int delta) {
    if (entries_.empty()) return;
    select(std::clamp(selected_ + delta, 0, int(entries_.size()) - 1), false, false);
}

// True when the dialog ends with result (a path or several); false when it navigated instead.
bool FileDialogView::accept(std::string& result) {
    // A folder row is entered when the name field is empty or holds that folder's name; otherwise
    // the typed name wins.
    if (focus_ == kList && selected_ >= 0 && entries_[size_t(selected_)].dir &&
        (name.empty() || name == entries_[size_t(selected_)].name)) {
        const std::string& d = entries_[size_t(selected_)].name;
        // folder_ ends with a slash, so the first parent_path drops only the empty last part and
        // the second goes up: "/home/a/b/" gives "/home/a/". Backspace and the Up button do the
        // same.
        folder_ = d == ".." ? WithSlash(fs::path(folder_).parent_path().parent_path().string()) : folder_ + d + "/";
        list();
        return false;
    }
    // Two or more marks give the folder, then each name after a double quote in list order,
    // marked_ being sorted: "/m/" with a.wav and b.wav gives /m/"a.wav"b.wav. A single mark goes
    // by the name field.
    if (kind_ == FileDialogKind::ImportWave && marked_.size() > 1) {
        result = folder_;
        for (int i : marked_) result += "\"" + entries_[size_t(i)].name;
        return true;
    }
    if (name.empty()) return false;
    // A name starting with a slash is a full path, any other relative to the current folder.
    std::string path = name[0] == '/' ? name : folder_ + name;
    if (DirExists(path)) {  // a typed folder name opens that folder
        folder_ = WithSlash(path);
        name.clear();
        list();
        return false;
    }
    // Load and import stay open on a missing file; save and export take the path whether it exists
    // or not.
    bool mustExist = kind_ == FileDialogKind::LoadMix || kind_ == FileDialogKind::ImportWave;
    if (mustExist && !FileExists(path)) return false;
    result = path;
    return true;
}

// Returns the chosen path, or empty when cancelled or without a picture; the pixels under the box
// are saved and put back on exit.
std::string FileDialogView::Run() {
    Image& pic = pf_.Picture();
    if (!pic.valid()) return "";
    OverlayHold hold(pf_);
    list();
    // A proposed name found in the folder becomes the cursor row.
    if (!name.empty())
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].name == name) selected_ = int(i);
    layout();
    focusOn(focus_);  // a proposed name is selected, so typing replaces it
    Image under(box_.w, box_.h);
    Blit(under, 0, 0, box_.w, box_.h, pic, box_.x, box_.y);
    draw();
    std::string result;
    bool done = false;
    while (!done) {
        // Each wake-up, with or without input, checks for the session end; pending events are then
        // drained before one redraw.
        pf_.WaitForEvent(50);
        if (SessionEnding()) {  // the desktop session ends: cancelled
            result.clear();
            done = true;
        }
        InputEvent e;
        bool redraw = false;
        while (!done && pf_.PollEvent(e)) {
            redraw = true;
            switch (e.kind) {
                case InputEvent::KeyDown: {
                    // f is null while the list has the focus. The arrow and page keys move the
                    // list cursor whatever has the focus; Home and End only in the list.
                    std::string* f = field(focus_);
                    if (e.key == vk::Escape) { result.clear(); done = true; }
                    else if (e.key == vk::Return) done = accept(result);
                    else if (e.key == vk::Tab) {
                        // Without the save fields only list and name take part; Shift adds n-1 to
                        // step back, so from the list it reaches the composer field when the
                        // fields are shown.
                        int n = saveExtras ? kFocusCount : 2;
                        focusOn(Focus((focus_ + ((e.shift & kShift) ? n - 1 : 1)) % n));
                    } else if (e.key == 'A' && (e.shift & kCtrl)) {
                        allSelected_ = f && !f->empty();
                    } else if (e.key == vk::Up) moveSelection(-1);
                    else if (e.key == vk::Down) moveSelection(1);
                    else if (e.key == vk::Prior) moveSelection(-rows_);
                    else if (e.key == vk::Next) moveSelection(rows_);
                    else if (e.key == vk::Home && focus_ == kList) moveSelection(-int(entries_.size()));
                    else if (e.key == vk::End && focus_ == kList) moveSelection(int(entries_.size()));
                    else if (e.key == vk::Delete) removeSelection(f);
                    else if (e.key == vk::Back) {
                        // Backspace, like Delete, first removes a whole selected text; otherwise
                        // it drops the last byte, and in the list or an empty name field goes up
                        // one folder.
                        if (removeSelection(f)) break;
                        if (f && !f->empty()) f->pop_back();
                        else if (focus_ == kList || (f && f->empty() && focus_ == kName)) {
                            folder_ = WithSlash(fs::path(folder_).parent_path().parent_path().string());
                            list();
                        }
                    }
                    break;
                }
                case InputEvent::KeyPress:
                    // Printable characters only; a field is capped at 240 bytes of UTF-8.
                    if (e.key >= 32 && e.key != 127) {
                        // focusOn selects the current name, so the first character typed replaces
                        // it.
                        if (focus_ == kList) focusOn(kName);  // typing in the list names the file anew
                        std::string* f = field(focus_);
                        removeSelection(f);
                        if (f && f->size() < 240) {
                            *f += Utf8Of(uint32_t(e.key));
                        }
                    }
                    break;
                case InputEvent::MouseDown: {
                    if (e.button != kLeftButton) break;
                    int row = hitRow(e.x, e.y);
                    allSelected_ = false;  // a click puts the caret at the text's end
                    // Ctrl and Shift reach select as toggle and range; the check box's hit area
                    // below runs to the dialog's right edge, so its label toggles it too.
                    if (row >= 0) {
                        focus_ = kList;
                        select(row, e.shift & kCtrl, e.shift & kShift);
                    } else if (nameR_.contains(e.x, e.y)) focus_ = kName;
                    else if (saveExtras && songR_.contains(e.x, e.y)) focus_ = kSong;
                    else if (saveExtras && compR_.contains(e.x, e.y)) focus_ = kComposer;
                    else if (saveExtras && Rect{plusR_.x, plusR_.y, box_.x + box_.w - plusR_.x, plusR_.h}.contains(e.x, e.y))
                        plus = !plus;
                    else if (upR_.contains(e.x, e.y)) {
                        folder_ = WithSlash(fs::path(folder_).parent_path().parent_path().string());
                        list();
                    } else if (okR_.contains(e.x, e.y)) {
                        // With the name field focused, accept goes by the name instead of entering
                        // a folder row; the focus returns when the dialog stays open.
                        Focus keep = focus_;
                        focus_ = kName;
                        done = accept(result);
                        if (!done) focus_ = keep;
                    } else if (cancelR_.contains(e.x, e.y)) {
                        result.clear();
                        done = true;
                    } else if (listR_.contains(e.x, e.y)) {
                        // The scroll bar strip: page towards the click.
                        moveSelection(e.y < listR_.y + listR_.h / 2 ? -rows_ : rows_);
                    }
                    break;
                }
                case InputEvent::DblClick:
                    // A file row's name goes into the name field first, so a double-click chooses
                    // that file.
                    if (focus_ == kList && selected_ >= 0) {
                        if (!entries_[size_t(selected_)].dir) name = entries_[size_t(selected_)].name;
                        done = accept(result);
                    }
                    break;
                // A positive wheelY scrolls up; top_ stays within the last full page, and the
                // cursor may leave the view.
                case InputEvent::Wheel:
                    // The list scrolls under the pointer, three rows a notch; the choice stays.
                    if (listR_.contains(e.x, e.y) && e.wheelY != 0)
                        top_ = std::clamp(top_ - e.wheelY * kWheelRows, 0, std::max(0, int(entries_.size()) - rows_));
                    break;
                case InputEvent::Close: result.clear(); done = true; break;
                case InputEvent::Raise: pf_.RaiseWindow(); break;
                // Other events redraw only when the window was exposed.
                default: redraw = e.kind == InputEvent::Exposed; break;
            }
        }
        if (redraw && !done) draw();
    }
    Blit(pic, box_.x, box_.y, box_.w, box_.h, under, 0, 0);
    pf_.Invalidate(box_);
    pf_.Present();
    return result;
}

}  // namespace

// Picks filter, title and OK label by kind; texts set through DLG_SetKey replace the defaults
// unless empty.
std::string WindowDialogs::ShowFileDialog(FileDialogKind kind) {
    std::vector<std::string> exts;
    std::string title, ok;
    switch (kind) {
        case FileDialogKind::LoadMix:
            exts = {".mix"};
            title = KeyText("DLG_LOAD_TITLE", "Load mix");
            ok = KeyText("DLG_LOAD_OK", "Load");
            break;
        case FileDialogKind::SaveMix:
            exts = {".mix"};
            title = KeyText("DLG_SAVE_TITLE", "Save mix");
            ok = KeyText("DLG_SAVE_OK", "Save");
            break;
        case FileDialogKind::ExportWave:
            exts = {".wav", ".flac", ".ogg", ".opus", ".mp3"};  // the extension chooses the format
            title = KeyText("DLG_EXPORT_TITLE", "Export as wave file");
            ok = KeyText("DLG_EXPORT_OK", "Export");
            break;
        case FileDialogKind::ImportWave:
            exts = {".wav", ".aif", ".aiff", ".aifc", ".flac", ".ogg", ".oga", ".opus", ".mp3"};
            title = locate_ ? KeyText("DLG_LOCATE_TITLE", "Where is this wave file?")
                            : KeyText("DLG_IMPORT_TITLE", "Import wave files");
            ok = KeyText("DLG_IMPORT_OK", "Import");
            break;
    }
    // StartFolder, when set, wins over the folder last used for this kind.
    std::string folder = StartFolder.empty() ? lastFolder_[int(kind)] : StartFolder;
    FileDialogView view(platform_, kind, folder, title, exts, preListen_);
    view.okLabel = ok;
    if (kind == FileDialogKind::SaveMix) {
        view.saveExtras = true;
        view.song = song_;
        view.composer = composer_;
        view.plus = savePlus_;
    }
    // StartName is proposed only by save and export, but any dialog uses it up.
    if (kind == FileDialogKind::SaveMix || kind == FileDialogKind::ExportWave) view.name = StartName;
    StartName.clear();
    if (kind == FileDialogKind::ExportWave && exportSize_ > 0)
        view.extraLine = KeyText("DLG_EXPORT_SIZE", "The wave file will need about") + " " + std::to_string(exportSize_) + " MB" +
                         KeyText("DLG_EXPORT_FORMATS", ", less as .flac, .ogg, .opus or .mp3") + ".";
    std::string result = view.Run();
    // The folder is remembered for this kind and becomes the next StartFolder, even on cancel.
    lastFolder_[int(kind)] = view.Folder();
    StartFolder = view.Folder();
    // Song, composer and the wave-files box are kept only from a confirmed save; a cancel drops
    // what was typed.
    if (kind == FileDialogKind::SaveMix && !result.empty()) {
        song_ = view.song;
        composer_ = view.composer;
        savePlus_ = view.plus;
    }
    return result;
}

}  // namespace nubo
