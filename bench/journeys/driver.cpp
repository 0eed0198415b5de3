// Drives the two journeys on a headless Program over the test fakes and records their calls:
//   tempo: a click (press and release) on the tempo slider's track, beside the knob;
//   mix:   LoadMixCommand reading a mix saved before, with the file dialog answering its path.
// Usage: journeys_driver <out-dir>  (writes tempo.calls and mix.calls)
#include <string>

#include "arrangement/tracks.h"
#include "controls/sliders.h"
#include "dispatch/input.h"
#include "mixfile/mix_format.h"
#include "program/objects.h"
#include "support/fakes.h"
#if __has_include("dispatch/mix_commands.h")
#include "dispatch/mix_commands.h"
#else
#include "mixfile/mix_commands.h"
#endif

void JourneyStart();
void JourneyStop(const char* path);

using namespace nubo;

namespace {

// The tempo slider alone on the main scene, as the slider tests set it up.
struct TempoFixture : test::TestProgram {
    TempoFixture() {
        Screen& s = p->screen;
        s.SceneMask = 1 | 8;
        s.HighestObject = 700;
        ScreenObject& o = s.Objects[size_t(R_TEMPO)];
        o.Kind = kRegler;
        o.Scenes = 1;
        o.Coords[0] = 1000;
        o.Coords[1] = 100;
        o.Coords[8] = 20;
        o.Coords[9] = 120;
        o.State = 16384;
        o.KnobPicture = -1;
        ReglerAktivieren(*p);
        p->start.ActivationComplete = true;
    }
};

struct MixFixture : test::TestProgram {
    MixFixture() {
        for (int n = 1; n < 10; ++n) {
            p->library.Samples.Source[size_t(n)] = kSourceMain;
            p->library.Samples.Bars[size_t(n)] = 2;
        }
        p->start.TempDir = dir + "tmp/";
        p->start.SampleDir = dir;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : ".";
    {
        TempoFixture f;
        // The knob (zero size, no picture) sits at mid height; a press 30 pixels below steps the tempo.
        InputEvent down{InputEvent::MouseDown, 1, 0, 1005, 190, 0};
        InputEvent up{InputEvent::MouseUp, 1, 0, 1005, 190, 0};
        JourneyStart();
        DispatchEvent(*f, down);
        DispatchEvent(*f, up);
        JourneyStop((out + "/tempo.calls").c_str());
        std::printf("tempo: %d bpm, engine calls %zu\n", f->mix.Settings.Tempo, f.engine.calls.size());
    }
    {
        MixFixture f;
        PlaceSample(*f, 2, 256, 3);
        PlaceSample(*f, 5, 512, 4);
        f->mix.Settings.Tempo = 150;
        if (!SaveMixFile(*f, f.dir + "a.mix")) return 1;
        ClearArrangement(*f);
        f->mix.Settings.Tempo = 140;
        f.dialogs.ScriptedFiles.push_back({f.dir + "a.mix", "", "", false});
        JourneyStart();
        LoadMixCommand(*f);
        JourneyStop((out + "/mix.calls").c_str());
        std::printf("mix: %d bpm, track 3 holds %d\n", f->mix.Settings.Tempo, f->arrangement.Tracks[2].Count);
    }
    return 0;
}
