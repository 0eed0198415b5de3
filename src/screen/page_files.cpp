#include "screen/page_files.h"

#include "platform/files.h"
#include "program/program.h"
#include "program/texts.h"
#include "screen/cursors.h"
#include "screen/page_reader.h"

namespace nubo {

namespace {

std::string readPageFile(Program& p, const char* name) {
    std::string text;
    ReadTextFile(p.start.ProgramDir + name, text);  // a missing file leaves its tables empty
    return text;
}

// A damaged page file can hold hundreds of faults: the first few are shown, the rest counted.
constexpr int kShownPageMessages = 3;

PageReaderHooks hooksFor(Program& p, int& messages) {
    PageReaderHooks h;
    h.Message = [&p, &messages](const std::string& text, const std::string& title, bool warning) {
        if (++messages <= kShownPageMessages)
            p.dialogs.MsgBox(text, title, MsgButtons::Ok, warning ? MsgIcon::Warning : MsgIcon::None);
    };
    h.LoadPicture = [&p](const std::string& name) { return LadepublicBild(p, name); };
    h.IntroKey = [&p](const std::string& key, int x, int y, const int values[8]) {
        p.gfx.GFX_IntroSetKey(key, x, y, values);
    };
    return h;
}

// The intro's background and looks go to the graphics library, which animates them.
void handIntroPictures(Program& p) {
    Screen& s = p.screen;
    const auto& names = s.ScenePictures[8];
    if (names[0].empty() || names[1].empty()) return;
    PictureRecord bg, looks;
    bg.FileName = p.start.PictureDir + names[0] + p.start.PictureSetLetter + ".";
    looks.FileName = p.start.PictureDir + names[1] + p.start.PictureSetLetter + ".";
    if (!p.pictures.ALoad(bg)) return;
    if (!p.pictures.ALoad(looks)) {
        p.pictures.AClose(bg.Handle);
        return;
    }
    p.gfx.GFX_IntroSetPictures(p.pictures.PictureOf(bg.Handle), p.pictures.PictureOf(looks.Handle), p.start.OriginX,
                               p.start.OriginY);
}

}  // namespace

int LadepublicBild(Program& p, const std::string& name) {
    Screen& s = p.screen;
    // Compared in lower case, loaded under the name as written: file systems here tell case apart.
    std::string file = p.start.PictureDir + name + p.start.PictureSetLetter + ".";
    std::string key = Lower(file);
    for (size_t i = 0; i < s.PictureCache.size(); ++i)
        if (Lower(Trim(s.PictureCache[i].FileName)) == key) return int(i);
    PictureRecord rec;
    rec.FileName = file;
    p.pictures.ALoad(rec);  // a missing picture leaves the entry without a handle
    s.PictureCache.push_back(rec);
    return int(s.PictureCache.size()) - 1;
}

void Laden(Program& p) {
    Screen& s = p.screen;
    Startup& st = p.start;
    int messages = 0;
    PageReaderHooks hooks = hooksFor(p, messages);

    SetBarDivisionTexts(s);
    s.LastGroupButton = G_GROUP1;
    s.LastGroupButton2 = G_GROUP13;

    p.platform.LoadCursor(CursorKind::Null, st.PictureDir + "null.cur");
    p.platform.LoadCursor(CursorKind::Erase, st.PictureDir + "erase.cur");
    WaitCursor(p);

    ReadFonts(readPageFile(p, "fonts"), s, hooks);
    if (st.LayoutIndex >= 0 && st.LayoutIndex < kFontIndexes) s.BalloonFont = s.FontTable[2][size_t(st.LayoutIndex)];

    ReadPkonst(readPageFile(p, "pkonst"), s, hooks);
    std::string seiten = readPageFile(p, "seiten");
    SzenenEinlesen(seiten, s, st.OriginX, st.OriginY, hooks);

    std::string lang;
    std::string inStart = st.StartDir + "l_nubo2";
    ReadTextFile(FileExists(inStart) ? inStart : st.ProgramDir + "l_nubo2", lang);
    ApplyPageTexts(LanguageEntries(lang), s);

    std::string kName = KFileName(st.LayoutWidth);
    std::string kText;
    ReadTextFile(st.ProgramDir + kName, kText);
    ReadKFile(kText, kName, s, st.LayoutScale, hooks);

    // Second pass: with coordinates now, for the intro registrations and JustageObjekte.
    SzenenEinlesen(seiten, s, st.OriginX, st.OriginY, hooks);
    DeriveMetrics(s, st.LayoutDivisor, st.LayoutHeight, st.LayoutScale);
    handIntroPictures(p);
    if (messages > kShownPageMessages)
        p.dialogs.MsgBox(p.Text(M_PAGE_MORE) + " " + std::to_string(messages - kShownPageMessages), p.Text(M_TITLE), MsgButtons::Ok,
                         MsgIcon::Warning);
}

}  // namespace nubo
