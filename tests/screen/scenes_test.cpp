// The scene command table, the redraw rules and the drawing of a centred layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dispatch/commands.h"
#include "dispatch/scene_activation.h"
#include "screen/fades.h"
#include "screen/scenes.h"
#include "screen_fixture.h"

namespace nubo {
namespace {

// One row of the scene command table. The masks use 1 for the main screen, 2 for the sound groups,
// 8 for the mixer, 16 for the time stretch, 32 for the matrix and 64 for the effects studio, as
// the row texts show.
struct Case {
    const char* what;
    int mask;                            // visible scenes before
    std::vector<std::pair<int, int>> on; // button states before
    Scene scene;
    SceneChange change;
    int expectMask;
    std::vector<int> expectOff;          // buttons off afterwards
};

// Each row gives the visible scenes and button states before the call, the scene and change
// requested, the mask expected afterwards and the buttons expected to be off.
const Case kCases[] = {
    {"first activation shows the main screen with the sound groups", 0, {}, Scene::Hauptbild, SceneChange::Follow, 1 | 2, {11, 9, 13}},
    {"opening the matrix closes every other scene", 1 | 8, {{11, 1}, {9, 1}, {13, 1}}, Scene::Matrixbild, SceneChange::Follow, 32, {9, 13}},
    {"closing the matrix returns to the main screen and the sound groups", 32, {{11, 0}}, Scene::Matrixbild, SceneChange::Follow, 1 | 2, {}},
    {"the effects studio keeps the panel", 1 | 8, {{13, 1}, {17, 1}}, Scene::Effektbild, SceneChange::Follow, 64 | 8, {11, 9}},
    {"closing the effects studio", 64 | 2, {{13, 0}}, Scene::Effektbild, SceneChange::Follow, 1 | 2, {}},
    {"the main screen closes the studios", 64 | 8, {{13, 1}, {11, 1}}, Scene::Hauptbild, SceneChange::Follow, 1 | 8, {11, 9, 13}},
    {"the mixer replaces the sound groups", 1 | 2, {{17, 1}}, Scene::Mixerbild, SceneChange::Follow, 1 | 8, {}},
    {"the mixer replaces the time stretch and its button goes off", 1 | 16, {{17, 1}, {15, 1}}, Scene::Mixerbild, SceneChange::Follow, 1 | 8, {15}},
    {"the mixer button off closes the mixer", 1 | 8, {{17, 0}}, Scene::Mixerbild, SceneChange::Follow, 1 | 2, {}},
    {"closing the mixer turns its button off", 1 | 8, {{17, 1}}, Scene::Mixerbild, SceneChange::Close, 1 | 2, {17}},
    {"the time stretch replaces the sound groups", 1 | 2, {{15, 1}}, Scene::TimeStretchbild, SceneChange::Follow, 1 | 16, {}},
    {"the time stretch closes the mixer", 1 | 8, {{15, 1}, {17, 1}}, Scene::TimeStretchbild, SceneChange::Follow, 1 | 16, {17}},
    {"closing the time stretch", 1 | 16, {{15, 1}}, Scene::TimeStretchbild, SceneChange::Close, 1 | 2, {15}},
    {"Padbild changes nothing and the drum pads never show", 1 | 2, {{9, 1}}, Scene::Padbild, SceneChange::Follow, 1 | 2, {}},
};

TEST(SzeneAktivieren, TheCommandTable) {
    for (const Case& c : kCases) {
        test::ScreenProgram t;
        t->start.ActivationComplete = true;
        t->screen.SceneMask = uint16_t(c.mask);
        // Derives the base scene and the panel from the starting mask, with the bits checked in
        // that order. For example, 1 | 8 gives base 1 and panel 8, and 64 | 2 gives base 64 and
        // panel 2.
        t->screen.CurrentBaseScene = c.mask & 64 ? 64 : c.mask & 32 ? 32 : c.mask & 1 ? 1 : 0;
        t->screen.CurrentPanel = c.mask & 8 ? 8 : c.mask & 16 ? 16 : c.mask & 2 ? 2 : 0;
        // The button states must be set before the call because they decide the outcome; in one
        // row, the mixer button being off closes the mixer.
        for (auto [obj, state] : c.on) t->screen.SetState(obj, state);
        SzeneAktivieren(*t, c.scene, c.change);
        EXPECT_EQ(t->screen.SceneMask, c.expectMask) << c.what;
        for (int obj : c.expectOff) EXPECT_EQ(t->screen.State(obj), 0) << c.what << ": button " << obj;
        // DrawDepth returns to 0, so every nested drawing step that was opened has been closed.
        EXPECT_EQ(t->screen.DrawDepth, 0) << c.what;
        // No row, Padbild included, ever turns on the drum scene bit.
        EXPECT_EQ(t->screen.SceneMask & kSceneDrum, 0) << c.what;
    }
}

TEST(SzeneAktivieren, BaseAndPanelAreRedrawnOnlyWhenTheyChange) {
    test::ScreenProgram t;
    t->start.ActivationComplete = true;
    SzeneAktivieren(*t, Scene::Hauptbild, SceneChange::Follow);
    EXPECT_EQ(t->screen.CurrentBaseScene, 1);
    EXPECT_EQ(t->screen.CurrentPanel, 2);
    // The fixture's pictures are single colours. The base is 0x101010 and the sound-group panel's
    // passive look is 0x202020 over the lower half.
    EXPECT_EQ(t.Pixel(5, 5), 0x101010u);    // the base picture
    EXPECT_EQ(t.Pixel(5, 100), 0x202020u);  // the sound-group panel over the lower half
    int handle = t->screen.PanelPicture.Handle;

    // The same panel again draws nothing new.
    Fill(t.platform.picture, {0, 0, 200, 150}, 0xFF777777u);
    SzeneAktivieren(*t, Scene::Hauptbild, SceneChange::Follow);
    EXPECT_EQ(t.Pixel(5, 5), 0x777777u);
    EXPECT_EQ(t.Pixel(5, 100), 0x777777u);
    // The handle is unchanged, so the panel picture was not loaded again.
    EXPECT_EQ(t->screen.PanelPicture.Handle, handle);

    // Another panel loads its own picture; the base stays.
    t->screen.SetState(B_MIXER, 1);
    SzeneAktivieren(*t, Scene::Mixerbild, SceneChange::Follow);
    EXPECT_EQ(t.Pixel(5, 5), 0x777777u);
    EXPECT_EQ(t.Pixel(5, 100), 0x202020u);
    // The new panel picture comes from the mixer scene's picture name, panel4.
    EXPECT_NE(t->screen.PanelPicture.FileName.find("panel4"), std::string::npos);

    // A new base scene redraws everything, the panel too.
    Fill(t.platform.picture, {0, 0, 200, 150}, 0xFF777777u);
    t->screen.SetState(B_EFFECTS, 1);
    SzeneAktivieren(*t, Scene::Effektbild, SceneChange::Follow);
    // A new base scene also redraws the panel, even though the panel stayed the same.
    EXPECT_EQ(t->screen.CurrentBaseScene, 64);
    EXPECT_EQ(t.Pixel(5, 5), 0x101010u);
    EXPECT_EQ(t.Pixel(5, 100), 0x202020u);
}

TEST(SzeneAktivieren, TheLastTwoBaseScenesAreNotReadAgain) {
    test::ScreenProgram t;
    t->start.ActivationComplete = true;
    auto show = [&](Scene scene) {
        // Each step paints grey first and switches on the studio button, so that Follow opens that
        // studio.
        Fill(t.platform.picture, {0, 0, 200, 150}, 0xFF777777u);
        if (scene == Scene::Effektbild) t->screen.SetState(B_EFFECTS, 1);
        if (scene == Scene::Matrixbild) t->screen.SetState(B_HYPER, 1);
        SzeneAktivieren(*t, scene, SceneChange::Follow);
    };
    // Afterwards the last two base scenes are the effects studio and the main screen, and the
    // matrix lies further back.
    for (Scene scene : {Scene::Hauptbild, Scene::Matrixbild, Scene::Hauptbild, Scene::Effektbild, Scene::Hauptbild}) show(scene);
    // With the picture files gone, the main screen and the effects studio still show the pictures
    // read before; the hyper generator, two scenes back, has given its memory up.
    for (const auto& f : std::filesystem::directory_iterator(t->start.PictureDir))
        if (f.is_regular_file()) std::filesystem::remove(f.path());
    for (Scene scene : {Scene::Effektbild, Scene::Hauptbild}) {
        show(scene);
        // Both recent base scenes draw their base colour from memory.
        EXPECT_EQ(t.Pixel(5, 5), 0x101010u) << int(scene);
        EXPECT_NE(SlotPicture(*t, 0), nullptr) << int(scene);
    }
    show(Scene::Matrixbild);
    // The matrix picture was released and cannot be read again, so the grey stays and slot 0 is
    // empty.
    EXPECT_EQ(t.Pixel(5, 5), 0x777777u);
    EXPECT_EQ(SlotPicture(*t, 0), nullptr);
}

TEST(SzeneAktivieren, LitButtonsOfTheNewScenesAreDrawnActive) {
    test::ScreenProgram t;
    t->start.ActivationComplete = true;
    // Add places the active look one layout height below the passive one. A lit button is drawn
    // with 0xA0A0A0, while one that is off keeps the base 0x101010.
    t.Add(37, kOnOffButton, kSceneHaupt, 10, 10, 20, 10).State = 1;
    t.Add(38, kOnOffButton, kSceneHaupt, 40, 10, 20, 10).State = 0;
    t.Add(39, kAnimation, kSceneHaupt, 70, 10, 20, 10).State = 1;  // only buttons are relit
    SzeneAktivieren(*t, Scene::Hauptbild, SceneChange::Follow);
    EXPECT_EQ(t.Pixel(15, 15), 0xA0A0A0u);
    EXPECT_EQ(t.Pixel(45, 15), 0x101010u);
    EXPECT_EQ(t.Pixel(75, 15), 0x101010u);
}

TEST(SzeneAktivieren, DuringActivationTheBordersOfACentredLayoutAreBlack) {
    // A 200 x 150 layout at origin (20, 10) gives a 240 x 170 window with borders of 20 and 10
    // pixels.
    test::ScreenProgram t(200, 150, 20, 10);
    t->start.ActivationComplete = false;
    SzeneAktivieren(*t, Scene::Hauptbild, SceneChange::Follow);
    EXPECT_EQ(t.Pixel(5, 5), 0x000000u);      // corner
    EXPECT_EQ(t.Pixel(100, 3), 0x000000u);    // top border
    // x 230 lies past the layout's right edge at 20 + 200 = 220.
    EXPECT_EQ(t.Pixel(230, 80), 0x000000u);   // right border
    // Window (25, 15) is layout (5, 5), inside the base picture.
    EXPECT_EQ(t.Pixel(25, 15), 0x101010u);    // the layout at its origin
}

TEST(OKlick, TheEffectsStudioClosesThePanelsOnlyWithoutASample) {
    for (bool chosen : {false, true}) {
        test::ScreenProgram t;
        t->start.ActivationComplete = true;
        t->screen.SceneMask = 1 | 8;
        t->screen.CurrentBaseScene = 1;
        t->screen.CurrentPanel = 8;
        t->screen.SetState(B_MIXER, 1);
        t->screen.SetState(B_EFFECTS, 1);  // the press has switched the studio button on
        // A name made only of spaces counts as no chosen sample.
        t->studios.EffectSampleName = chosen ? "Funky drums" : "  ";
        OKlick(*t, B_EFFECTS, 1, 0, 0, 0);
        // With no sample, the studio opens with the sound groups and the mixer closes. With a
        // sample, the mixer panel stays open beside the studio.
        EXPECT_EQ(t->screen.SceneMask, chosen ? (64 | 8) : (64 | 2)) << chosen;
        EXPECT_EQ(t->screen.State(B_MIXER), chosen ? 1 : 0) << chosen;
        EXPECT_EQ(t->screen.DrawDepth, 0);
    }
}

TEST(OKlick, StudioCloseButtonsReturnToTheMainScreen) {
    // Each of these four buttons closes the matrix studio from the same starting state.
    for (int close : {236, 348, 351, 688}) {
        test::ScreenProgram t;
        t->start.ActivationComplete = true;
        t->screen.SceneMask = 32;
        t->screen.CurrentBaseScene = 32;
        t->screen.SetState(B_HYPER, 1);
        t->screen.SetState(close, 1);
        OKlick(*t, close, 1, 0, 0, 0);
        EXPECT_EQ(t->screen.SceneMask, 1 | 2) << close;
        EXPECT_EQ(t->screen.State(B_HYPER), 0) << close;
        // Both the studio button and the close button end up off.
        EXPECT_EQ(t->screen.State(close), 0) << close;
    }
}

TEST(AktiviereGruppe, OneGroupButtonLitTheOthersFadeOut) {
    test::ScreenProgram t;
    // Ten radio buttons, 45 to 54, in the sound-group scene, each 18 pixels to the right of the
    // one before.
    for (int b = 45; b <= 54; ++b) t.Add(b, kRadioButton, kSceneSound, (b - 45) * 18, 80, 16, 10);
    t->screen.SceneMask = 1 | 2;
    t->screen.SetState(G_GROUP2, 1);
    // Choosing button 48 lights it and turns off the group that was lit, 46. Only 46 starts a
    // fade-out; 47 was never lit and stays untouched.
    AktiviereGruppe(*t, 48, false, GroupChoice::Normal);
    EXPECT_EQ(t->screen.State(G_GROUP4), 1);
    EXPECT_EQ(t->screen.State(G_GROUP2), 0);
    EXPECT_NE(t->screen.Fades[46].Start, 0u);  // fading out
    EXPECT_EQ(t->screen.Fades[47].Start, 0u);
    EXPECT_EQ(t->screen.GroupButton, 48);
}

}  // namespace
}  // namespace nubo
