// The page description readers: line rules, scaling, scene headers, k-file numbering, bad lines,
// help texts, JustageObjekte and the derived metrics.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "screen/page_files.h"
#include "screen/page_reader.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Holds a Screen and the hooks the readers call. Each message and its title are stored at the same
// index. Each knob picture gets a slot in load order, so the first one loaded gets 0 and the
// second gets 1.
struct Reader {
    Screen s;
    std::vector<std::string> messages, titles;
    std::vector<std::string> knobs;
    PageReaderHooks hooks;
    Reader() {
        // The bool argument is ignored. Only the text and the title are kept, so that tests can
        // check each separately.
        hooks.Message = [this](const std::string& t, const std::string& title, bool) {
            messages.push_back(t);
            titles.push_back(title);
        };
        hooks.LoadPicture = [this](const std::string& n) {
            knobs.push_back(n);
            // The new name's index in knobs serves as the picture slot.
            return int(knobs.size()) - 1;
        };
    }
};

// Name and object-number pairs, one per line, as ReadPkonst expects. The tests below depend on
// these numbers, for example B_PLAY 37, B_STOP 35, R_VOL 270 and G_BOTH 45.
const char* kPkonst = "B_PLAY\n37\nB_STOP\n35\nR_VOL\n270\nP_MIX\n237\nA_ONE\n238\nP_TS\n307\nA_TS\n310\nG_BOTH\n45\n";

TEST(ReadLine, CommentsBlanksAndObjectReferences) {
    Reader r;
    ReadPkonst(kPkonst, r.s, r.hooks);
    // ReadLine skips the blank and comment-only lines and drops a trailing parenthesised comment.
    // A name followed by "([n])" is looked up in the constants read from pkonst.
    LineSource f("   \n(only a comment)\n  Button   (a comment)\nB_PLAY  ([37])\nB_MISSING ([1])\nlast");
    int number = -5;
    bool found = false;
    // A plain word without an object reference comes back alone and leaves number untouched, so
    // the -5 survives.
    EXPECT_EQ(ReadLine(f, r.s, number, r.hooks), "Button");
    EXPECT_EQ(number, -5);
    // A name that is found sets found to true and writes its pkonst number (37) into number.
    EXPECT_EQ(ReadLine(f, r.s, number, r.hooks, &found), "B_PLAY");
    EXPECT_TRUE(found);
    EXPECT_EQ(number, 37);
    // An unknown name still returns its text. It reports found as false and adds one message, but
    // leaves number at its previous value.
    EXPECT_EQ(ReadLine(f, r.s, number, r.hooks, &found), "B_MISSING");
    EXPECT_FALSE(found);
    EXPECT_EQ(number, 37);  // unchanged
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Eintrag in Seitendatei: B_MISSING kann nicht in pkonst gefunden werden");
    EXPECT_EQ(ReadLine(f, r.s, number, r.hooks), "last");
    // Once the input is exhausted, ReadLine returns an empty string.
    EXPECT_EQ(ReadLine(f, r.s, number, r.hooks), "");
}

TEST(ReadPkonst, PairsNamesAndReportsSlippedPairs) {
    Reader r;
    // The stray 99, in a place where a name is expected, upsets the pairing and gives exactly one
    // message. The second B_PLAY with 12 does not replace the first entry.
    ReadPkonst("B_PLAY\n37\n99\nB_STOP\nB_PLAY\n12\n", r.s, r.hooks);
    // Names are stored in lower case in ConstantsByName, but ObjectName keeps the spelling from
    // the file.
    EXPECT_EQ(r.s.ConstantsByName.at("b_play"), 37);  // the first entry of a name stays
    EXPECT_EQ(r.s.Objects[37].ObjectName, "B_PLAY");
    EXPECT_EQ(r.s.HighestObject, 37);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Fehler in pkonst: 99 37");
}

TEST(SzenenEinlesen, HeadersPicturesKindsAndExtras) {
    Reader r;
    ReadPkonst(kPkonst, r.s, r.hooks);
    // A line starting with ':' opens a scene and is followed by its picture names. Each later
    // entry is an object reference line and a kind line, and some kinds take extra lines:
    // Soundgruppe plus a text for a RadioButton, and a value plus a knob picture for a Regler.
    const char* seiten =
        ":Hauptbild\np1\np2\np3\np4\np5\np6\np7\np8\np9\n"
        "B_PLAY ([37])\nOnOffButton\n"
        "G_BOTH ([45])\nRadioButton\nSoundgruppe\nDrums (the group text)\n"
        ":Mixer\nmixpanel\nR_VOL ([270])\nRegler\n26800\nknopfd\n"
        "B_PLAY ([37])\nPlatzhalter\n"
        ":Unknown\nlost\n"
        "B_STOP ([35])\nButton\n";
    // Passes the two position offsets as 0, so nothing is shifted here; the intro test below
    // passes 5 and 7.
    SzenenEinlesen(seiten, r.s, 0, 0, r.hooks);
    EXPECT_EQ(r.s.ScenePictures[1][0], "p1");
    EXPECT_EQ(r.s.ScenePictures[1][7], "p8");  // the ninth name is dropped
    EXPECT_EQ(r.s.ScenePictures[4][0], "mixpanel");
    // B_PLAY is listed under two scenes, so its scene bits accumulate rather than being replaced.
    EXPECT_EQ(r.s.Objects[37].Scenes, kSceneHaupt | kSceneMixer);
    EXPECT_EQ(r.s.Objects[37].Kind, kOnOffButton);  // Platzhalter keeps the kind
    // The Soundgruppe line after a RadioButton puts the object in group 3. The line after that
    // becomes its help text, without its comment.
    EXPECT_EQ(r.s.Objects[45].Group, 3);
    EXPECT_EQ(r.s.Objects[45].HelpText, "Drums");
    // For a Regler, the number line becomes State and the next line names a knob picture. That
    // picture is loaded through the hook and is the first load, so it gets slot 0.
    EXPECT_EQ(r.s.Objects[270].State, 26800);
    EXPECT_EQ(r.s.Objects[270].KnobPicture, 0);
    EXPECT_EQ(r.knobs, std::vector<std::string>{"knopfd"});
    // After an unknown header the previous scene stays selected; its pictures are not overwritten.
    EXPECT_EQ(r.s.Objects[35].Scenes, kSceneMixer);
    EXPECT_EQ(r.s.ScenePictures[4][1], "");
    ASSERT_EQ(r.titles.size(), 1u);
    EXPECT_EQ(r.titles[0], "Unbekannte Seitenbezeichnung");
    // The message quotes the offending header line, and the title (checked above) names the kind
    // of fault.
    EXPECT_EQ(r.messages[0], "Fehler im Text ''seiten'' bei :Unknown");
}

TEST(SzenenEinlesen, TheFifthBadLineEndsTheParse) {
    Reader r;
    ReadPkonst(kPkonst, r.s, r.hooks);
    // bad1, the unknown kind Wobble, bad2, bad3 and bad4 add up to five bad lines. Only the
    // unknown kind raises a message box, and the P_MIX entry after the fifth bad line is never
    // reached.
    SzenenEinlesen(":Hauptbild\npic\nB_PLAY ([37])\nButton\nbad1\nB_STOP ([35])\nWobble\nbad2\nbad3\nbad4\n"
                   "P_MIX ([237])\nButton\n",
                   r.s, 0, 0, r.hooks);
    EXPECT_EQ(r.s.Objects[37].Kind, kButton);
    // An entry with an unknown kind keeps Kind 0 and is not given the kind of another entry.
    EXPECT_EQ(r.s.Objects[35].Kind, 0);
    ASSERT_EQ(r.titles.size(), 1u);
    EXPECT_EQ(r.titles[0], "Unbekannter Konstantentyp");
    EXPECT_EQ(r.messages[0], "Fehler im Text ''seiten'' bei : Wobble");
    EXPECT_EQ(r.s.Objects[237].Scenes, 0);  // after the fifth bad line nothing more is read
}

TEST(SzenenEinlesen, IntroSpecialsAreRegisteredWithTheirLooks) {
    Reader r;
    ReadPkonst("I_N\n801\n", r.s, r.hooks);
    std::vector<std::string> keys;
    std::vector<int> values;
    // Captures the key name, the shifted position and the eight look values that the intro hook
    // receives.
    r.hooks.IntroKey = [&](const std::string& k, int x, int y, const int v[8]) {
        keys.push_back(k);
        values = {x, y, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    };
    // Coordinates 8 and 9 of I_N (90 and 100) come after the three look pairs.
    r.s.Objects[801].Coords = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0};
    SzenenEinlesen(":Intro\nbg\nlooks\nI_N ([801])\nSpecial\n", r.s, 5, 7, r.hooks);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "I_N");
    // x is 10 + 5 = 15 and y is 20 + 7 = 27. Next come Coords[8] and Coords[9] (90 and 100), then
    // Coords[2] to Coords[7] (30 to 80).
    EXPECT_EQ(values, (std::vector<int>{15, 27, 90, 100, 30, 40, 50, 60, 70, 80}));
}

TEST(ReadKFile, ScalesAndNumbersBlocks) {
    Reader r;
    ReadPkonst(kPkonst, r.s, r.hooks);
    // Each block is a name line followed by ten numbers. The third block starts with 77 where a
    // name belongs, and the last block breaks off after two numbers.
    std::string k = "B_STOP (35)\n13\n3\n0\n0\n0\n0\n0\n0\n40\n41\n"
                    "UNKNOWN\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"
                    "77\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"
                    "B_PLAY\n5\n5\n";  // the file ends inside a block
    // Every number is multiplied by 25 and divided by 40, truncating. The 40 in B_STOP's ninth
    // number therefore becomes 25.
    ReadKFile(k, "k_800", r.s, 25, r.hooks);
    EXPECT_EQ(r.s.Objects[35].Coords[0], 8);  // 13 x 25 / 40 = 8.125
    EXPECT_EQ(r.s.Objects[35].Coords[1], 1);  // 3 x 25 / 40
    EXPECT_EQ(r.s.Objects[35].Coords[8], 25);
    // UNKNOWN is not in pkonst, so its block goes to the number after the previous block, 35 + 1 =
    // 36. Its tenth value, 10, becomes 10 x 25 / 40 = 6.
    EXPECT_EQ(r.s.Objects[36].Coords[9], 6);  // an unknown name fills the next object
    // The cut-off B_PLAY block still stores the two numbers it has: 5 x 25 / 40 = 3.
    EXPECT_EQ(r.s.Objects[37].Coords[0], 3);
    EXPECT_EQ(r.s.Objects[37].Coords[1], 3);
    ASSERT_EQ(r.messages.size(), 1u);
    // The block that begins with a number gives the one message. The number is shown after padding
    // spaces.
    EXPECT_EQ(r.messages[0], "Fehler in k_800:     77");

    // A named block at the top of the number range: the unnamed one after it has no number to
    // take (no overflow) and lands nowhere.
    Reader q;
    ReadPkonst("B_TOP\n2147483647\n", q.s, q.hooks);
    ReadKFile("B_TOP\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\nNEXT\n1\n1\n", "k_800", q.s, 25, q.hooks);
    EXPECT_EQ(q.s.HighestObject, 0);
}

TEST(ReadFonts, RecordsFillRowsOfTen) {
    Reader r;
    std::string fonts;
    // Eleven six-line records: a face name with a comment, a weight, a size, and three numbers of
    // which the first is the x offset. The eleventh record is the only bold one and has size 20.
    for (int i = 0; i < 11; ++i)
        fonts += "Arial (face)\n" + std::string(i == 10 ? "BOLD" : "normal") + "\n" + std::to_string(10 + i) + "\n2.5\n-1\n3\n";
    ReadFonts(fonts, r.s, r.hooks);
    // Ten records fill row 0, so record 9 (size 10 + 9 = 19) is the last in that row and record 10
    // starts row 1.
    EXPECT_EQ(r.s.FontTable[0][9].Size, 19);
    EXPECT_EQ(r.s.FontTable[0][0].XOffset, 2);  // rounded, halves to even
    EXPECT_TRUE(r.s.FontTable[1][0].Bold);
    EXPECT_EQ(r.s.FontTable[1][0].Size, 20);
    EXPECT_FALSE(r.s.FontTable[0][0].Bold);
    // Sizes no screen can show are dropped (0: the layout's own size): a huge one would make the
    // fitting of block names step down for ever.
    for (auto [stored, read] : {std::pair{"2147483647", 0}, std::pair{"-5", 0}, std::pair{"400", 400}}) {
        Reader q;
        ReadFonts(std::string("Arial\nnormal\n") + stored + "\n0\n0\n0\n", q.s, q.hooks);
        EXPECT_EQ(q.s.FontTable[0][0].Size, read) << stored;
    }
}

TEST(ApplyPageTexts, HelpTextsReachObjectsBelow860) {
    Reader r;
    ReadPkonst("H_PLAY\n400\nH_FAR\n860\nH_NEAR\n859\n", r.s, r.hooks);
    // Keys lose their comment and match case-insensitively. Texts lose outer spaces but keep inner
    // line breaks. H_FAR, at 860, is not below 860, so no object takes it. DISK_ and DLG_ keys go
    // to separate tables.
    ApplyPageTexts({{"H_PLAY (comment)", "  Play the song \r\nfrom here "}, {"h_far", "x"}, {"H_NEAR", "y"},
                    {"DISK_LOAD", "Load"}, {"DLG_OK", "OK"}},
                   r.s);
    EXPECT_EQ(r.s.Objects[400].HelpText, "Play the song \r\nfrom here");
    EXPECT_EQ(r.s.Objects[860].HelpText, "");
    EXPECT_EQ(r.s.Objects[859].HelpText, "y");
    // DiskText finds a key in any letter case and returns an empty string for a key that was never
    // given.
    EXPECT_EQ(DiskText(r.s, "disk_load"), "Load");
    EXPECT_EQ(DiskText(r.s, "DISK_SAVE"), "");
    // Only the one DLG_ entry is in DialogTexts; the DISK_ and H_ keys are not.
    ASSERT_EQ(r.s.DialogTexts.size(), 1u);
}

TEST(JustageObjekte, PanelObjectsAreCutFromThePanelPicture) {
    Screen s;
    s.HighestObject = 310;
    // Object 237 is the mixer panel anchor and 307 the stretch panel anchor. Both are at y 692
    // with height 268, and 307 also carries an offset of 10 in Coords[3].
    s.Objects[237].Coords = {0, 692, 0, 0, 0, 0, 0, 0, 1280, 268, 0};
    s.Objects[307].Coords = {0, 692, 0, 10, 0, 0, 0, 0, 1280, 268, 0};
    auto& mixer = s.Objects[270];
    mixer.Scenes = kSceneMixer;
    // The mixer knob at y 752 is 60 below its anchor's 692. Coords[6] and Coords[7] hold an
    // alternate look that must survive.
    mixer.Coords = {39, 752, 0, 0, 0, 0, 5, 6, 24, 200, 0};
    auto& stretch = s.Objects[310];
    stretch.Scenes = kSceneStretch;
    stretch.Coords = {520, 760, 0, 0, 0, 0, 0, 0, 480, 18, 0};
    auto& both = s.Objects[45];
    both.Scenes = kSceneStretch | kSceneSound;
    // An object in two panel scenes, with looks that are already placed.
    both.Coords = {48, 696, 48, 696, 48, 1656, 48, 2616, 98, 26, 0};
    JustageObjekte(s);
    // Objects of a panel scene take their looks from picture slot 1, the panel picture.
    EXPECT_EQ(mixer.PictureSlot, 1);
    EXPECT_EQ(mixer.Coords[2], 39);
    // The passive look is cut at the panel-relative position: 752 - 692 = 60.
    EXPECT_EQ(mixer.Coords[3], 60);
    EXPECT_EQ(mixer.Coords[4], 39);
    // The active look is one panel height (268) further down the panel picture.
    EXPECT_EQ(mixer.Coords[5], 60 + 268);
    EXPECT_EQ(mixer.Coords[6], 5);  // the alternate look is the k file's
    // The stretch anchor's own offset of 10 is added to the 760 - 692 = 68 below the anchor.
    EXPECT_EQ(stretch.Coords[3], 10 + 68);
    EXPECT_EQ(stretch.Coords[5], 68 + 20 + 268);
    EXPECT_EQ(both.PictureSlot, 0);
    // An object in two panel scenes stays in slot 0 with its given coordinates, because it cannot
    // be cut from either panel.
    EXPECT_EQ(both.Coords[5], 1656);
    EXPECT_EQ(s.Objects[1].PictureSlot, 1);
}

TEST(DeriveMetrics, TheLayoutTable) {
    // Each row holds the layout divisor, the height and the scale passed in, followed by the five
    // metrics expected back.
    struct Case { int divisor, height, scale, ppb, th, tp, q, marker; };
    const Case kCases[] = {{40, 480, 20, 25, 16, 18, 4, 3}, {32, 600, 25, 31, 20, 22, 5, 3},
                           {25, 768, 32, 40, 25, 28, 6, 4}, {22, 864, 36, 45, 29, 32, 7, 5},
                           {20, 960, 40, 50, 32, 35, 8, 6}};
    for (const Case& c : kCases) {
        Screen s;
        DeriveMetrics(s, c.divisor, c.height, c.scale);
        EXPECT_EQ(s.PixelsPerBar, c.ppb) << c.divisor;
        EXPECT_EQ(s.TrackHeight, c.th) << c.divisor;
        EXPECT_EQ(s.TrackPitch, c.tp) << c.divisor;
        EXPECT_EQ(s.QAbstand, c.q) << c.divisor;
        EXPECT_EQ(s.MarkerSize, c.marker) << c.divisor;
    }
}

TEST(Laden, MissingFilesLeaveEmptyTablesAndTheCacheLoadsOnce) {
    test::TestProgram t;
    t->start.ProgramDir = t.dir;
    t->start.PictureDir = t.dir + "grafiki/";
    t->start.PictureSetLetter = "I";
    // With no page files in the program folder, Laden leaves the tables empty and shows no dialog.
    Laden(*t);
    EXPECT_EQ(t->screen.HighestObject, 0);
    EXPECT_TRUE(t->screen.ConstantsByName.empty());
    EXPECT_TRUE(t.dialogs.Shown.empty());
    // The bar division texts are filled even when no page file exists.
    EXPECT_EQ(t->screen.BarDivisionTexts[12], " 13/16 (4/4)");
    // LadepublicBild gives slots in first-load order and treats names case-insensitively, so
    // "KNOPFA" reuses slot 0.
    EXPECT_EQ(LadepublicBild(*t, "knopfa"), 0);
    EXPECT_EQ(LadepublicBild(*t, "knopfb"), 1);
    EXPECT_EQ(LadepublicBild(*t, "KNOPFA"), 0);
    // The cached file name is the picture folder, the name, the set letter, and a '.' with no
    // extension after it.
    EXPECT_EQ(t->screen.PictureCache[0].FileName, t.dir + "grafiki/knopfaI.");
}

// An empty constants file makes every object of the page files unknown: a few messages and a
// count, not one box for each.
TEST(Laden, ManyFaultsGiveAFewMessagesAndACount) {
    test::TestProgram t;
    t->start.ProgramDir = t.dir;
    t->start.PictureDir = t.dir + "grafiki/";
    t->start.PictureSetLetter = "I";
    // Text 284 is the lead-in of the closing count message.
    t->start.Texts[284] = "More faults:";
    std::string seiten;
    ASSERT_TRUE(ReadTextFile(std::string(NUBO_SOURCE_DIR) + "/data/seiten", seiten));
    test::WriteFile(t.dir + "seiten", seiten);
    test::WriteFile(t.dir + "pkonst", "");
    Laden(*t);
    // Three single fault messages followed by one message that starts with text 284 and holds the
    // count.
    ASSERT_EQ(t.dialogs.Shown.size(), 4u);
    EXPECT_EQ(t.dialogs.Shown[3].text.rfind("More faults: ", 0), 0u);
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

TEST(PageReaders, DamagedFilesNeverCrash) {
    // Junk, numbers out of every range, truncated blocks: messages at most, never a crash.
    std::vector<std::string> inputs = {
        "", "\n\n\n", "(((\n]]][[[\n", "B_X\n-5\nB_Y\n99999\nB_Z\n1000\n", ":Hauptbild\n" + std::string(300, 'p'),
        "B_X ([1])\nRegler\n", "B_X ([1])\nRadioButton\nSoundgruppe\n", "77777777777777777777\n1e400\n-9\n"};
    uint32_t seed = 12345;
    for (int i = 0; i < 20; ++i) {
        std::string junk;
        for (int k = 0; k < 400; ++k) {
            // A fixed linear congruential step, so every run feeds the same bytes. Each byte is
            // taken from bits 16 to 23 of the seed.
            seed = seed * 1103515245u + 12345u;
            junk += char(seed >> 16);
        }
        inputs.push_back(junk);
    }
    for (const std::string& in : inputs) {
        Reader r;
        ReadPkonst(in, r.s, r.hooks);
        // Registers known objects after the junk, so that the later readers also run on valid
        // numbers (1 and 859) and not only on unknown names.
        ReadPkonst("B_X\n1\nB_Y\n859\n", r.s, r.hooks);
        SzenenEinlesen(in, r.s, 0, 0, r.hooks);
        ReadKFile(in, "k_1280", r.s, 40, r.hooks);
        ReadFonts(in, r.s, r.hooks);
        ApplyPageTexts({{in, in}}, r.s);
        // Whatever the input, the highest object recorded stays inside the object table.
        EXPECT_LT(r.s.HighestObject, kObjectCount);
    }
}

}  // namespace
}  // namespace nubo
