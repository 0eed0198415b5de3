#pragma once
// The screen: object table, page tables, scenes, pictures, fades and input state.
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "program/objects.h"
#include "program/screen_object.h"

namespace nubo {

// Scene bits of SceneMask and ScreenObject::Scenes.
enum SceneBit : uint16_t {
    kSceneHaupt = 1, kSceneSound = 2, kSceneDrum = 4, kSceneMixer = 8, kSceneStretch = 16,
    kSceneMatrix = 32, kSceneEffect = 64, kSceneIntro = 128, kSceneSplash = 256,
};
// The number of a scene (1..9, as "seiten" counts them and ScenePictures is indexed) from its bit.
constexpr int SceneNumberOfBit(int bit) { return std::countr_zero(unsigned(bit)) + 1; }

// Object kind codes as "seiten" names them.
enum ObjectKind : int16_t {
    kKindNone = 0, kSpecial = 1, kRegler = 2, kHelp = 3, kRollOverButton = 4, kOnOffRollOverButton = 5,
    kOnOffButton = 6, kRadioButton = 7, kAnimation = 8, kButton = 9, kQRegler = 10,
};

constexpr int kSceneCount = 10;          // scene numbers 1..9
constexpr int kScenePictureSlots = 8;    // picture names per scene
constexpr int kFontRows = 16;
constexpr int kFontIndexes = 10;         // LayoutIndex 0..9
constexpr int kHelpSearchLimit = 860;    // "H_" texts reach objects 0..859

struct FontRecord {
    std::string Name;
    bool Bold = false;
    int Size = 0, XOffset = 0, YOffset = 0, Third = 0;
};

// One fade of an object between its looks (see fades.cpp).
struct FadeRecord {
    uint32_t Start = 0;        // 0 = not fading
    int Duration = 0;          // ms
    int LastPercent = -1;      // last percentage drawn; -1 = none
    int Type = 0;              // 0, 1 or 2 (2: blend base is the alternate look)
    bool TowardsActive = false;
};

struct Screen {
    std::array<ScreenObject, kObjectCount> Objects{};
    int HighestObject = 0;

    // Page tables (page_reader.cpp).
    std::map<std::string, int> ConstantsByName;    // lower-case name -> number
    std::map<int, std::string> ConstantsByNumber;  // number -> name
    std::array<std::array<std::string, kScenePictureSlots>, kSceneCount> ScenePictures{};
    std::array<std::array<FontRecord, kFontIndexes>, kFontRows> FontTable{};
    std::vector<std::pair<std::string, std::string>> DiskTexts;    // "DISK" entries in file order
    std::vector<std::pair<std::string, std::string>> DialogTexts;  // "DLG" entries for the dialogs
    std::array<std::string, 16> BarDivisionTexts{};
    std::vector<PictureRecord> PictureCache;  // LadepublicBild's pictures, by index

    // Derived metrics of the layout.
    int PixelsPerBar = 50, TrackHeight = 32, TrackPitch = 35, QAbstand = 8, MarkerSize = 6;
    FontRecord BalloonFont;  // font row 2 of the layout
    int LastGroupButton = G_GROUP1;    // remembered sound-group button
    int LastGroupButton2 = G_GROUP13;  // remembered second-row group button

    // Scenes (scenes.cpp).
    uint16_t SceneMask = 0;
    int CurrentBaseScene = 0;  // bit of the base scene drawn last: kSceneHaupt, kSceneMatrix or kSceneEffect
    int CurrentPanel = 0;      // bit of the panel drawn last: 0, kSceneSound, kSceneMixer or kSceneStretch
    std::array<PictureRecord, 2> LoadedPictures{};  // 0 base scene's looks, 1 panel picture
    PictureRecord PanelPicture;
    std::vector<PictureRecord> ScenePicturesKept;  // base scenes' pictures, read once (KeptPicture)
    int DrawDepth = 0;
    int GroupButton = G_GROUP1;  // the sound-group button chosen last (AktiviereGruppe)
    uint32_t GroupBlinkBase = 0;

    // Fades and status texts (fades.cpp, status_text.cpp).
    std::array<FadeRecord, kObjectCount> Fades{};
    std::vector<int> FadeQueue;  // objects now fading, each once
    size_t FadeCursor = 1;       // 1-based, cycles through FadeQueue
    int CurrentFontRow = -1;
    int MixPosStartX = -1;       // fixed start of "MixPos" texts, measured once
    bool InfoPictureShown = false;
    Rect InfoPictureRect;        // where the information picture lies (window pixels)
    Image InfoBackup;            // what the information picture covers
    int Spur = 0;                // the selected track, 0..15, 16 the recording track
    int TrackButton = 0;         // lit track button - B_TRACK1 + 1; 0 = none

    // Input (input.cpp).
    int PressedObject = 0;
    int RolloverObject = 0;
    int PressPointX = 0, PressPointY = 0;  // layout coordinates of the last press
    int PointerPosX = 0, PointerPosY = 0;  // window coordinates of the last move or press
    bool EraseMode = false;
    bool StudioBusy = false;
    uint32_t LastKeyTime = 0;
    int QuickRegler = 0;
    int LastKeyPlayed = -1;          // the keyboard key a drag played last
    uint32_t PointerRestoreAt = 0;
    bool DragFrameVisible = false;   // the frame of a sample drag is shown (keys are ignored)
    bool SampleDragArmed = false;    // a browser sample drag is armed

    void SetState(int obj, int state) {
        if (obj >= 0 && obj < kObjectCount) Objects[size_t(obj)].State = state;
    }
    int State(int obj) const { return obj >= 0 && obj < kObjectCount ? Objects[size_t(obj)].State : 0; }
    bool IsSceneVisible(int bit) const { return (SceneMask & bit) != 0; }
};

}  // namespace nubo
