// The time-stretch studio: tempo detection, the panel's sliders and buttons, the stretched
// preview through the studio voice, the metronome, the conversion after an import and the batch
// conversion of marked loops.
#include "studios/time_stretch.h"


#include <algorithm>
#include <cctype>

#include "controls/sliders.h"
#include "platform/session_end.h"
#include "platform/test_points.h"
#include "platform/vkeys.h"
#include "program/objects.h"
#include "program/program.h"
#include "program/units.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/name_lines.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "screen/window.h"
#include "studios/effects.h"
#include "studios/results.h"
#include "studios/tempo_detection.h"

namespace nubo {

namespace {

constexpr int kSongTempo = 140;
constexpr int kRatioUnity = 16384;  // "StretchRegler": SourceBPM x 16384 / ZielBPM
constexpr int kSliderCentre = 16384;
constexpr size_t kSourceTextMax = 58;

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool panelShown(Program& p) { return IsSceneVisible(p, kSceneStretch); }

// num / den to the nearest integer, a half to the even neighbour, in integers: the tempi give
// exact halves (32767 x 9/14 = 21064.5) that a floating-point quotient misses by an ulp.
int roundRatio(int64_t num, int64_t den) {
    if (den < 0) num = -num, den = -den;
    int64_t q = num / den, r = num % den;
    if (r < 0) --q, r += den;
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return int(q);
}

int stretchRegler(const Studios& fx) { return roundRatio(int64_t(fx.SourceBPM) * kRatioUnity, fx.ZielBPM); }

// Where the source slider rests for the two tempi, 32767 - (S/Z - 0.5) x 32767: the left end is
// 1.5 times the target, the right end half of it, the centre the target itself.
int sourceSliderValue(const Studios& fx) {
    return roundRatio(int64_t(32767) * (3 * fx.ZielBPM - 2 * fx.SourceBPM), 2 * int64_t(fx.ZielBPM));
}

// The template's first "140" (else "180") becomes the tempo; a template with neither stays.
std::string tempoText(std::string text, int bpm) {
    size_t at = text.find("140");
    if (at == std::string::npos) at = text.find("180");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(bpm));
    return text;
}

// While a conversion runs, the target text says how far it is: "Converting to 140 BPM (2/3)".
void showProgress(Program& p, int done, int count) {
    if (!panelShown(p)) return;
    std::string text = p.Text(M_CONVERTING);
    if (count > 1) text += " (" + std::to_string(done) + "/" + std::to_string(count) + ")";
    Textanzeige(p, "TimeStretchZiel", text);
    p.platform.Present();
}

// The imported entry leaves the library once its converted copy stands in for it; its file stays.
void removeImported(Program& p, int sample) {
    SampleTable& st = p.library.Samples;
    const size_t i = size_t(sample);
    st.Bars[i] = 0;
    st.PixelWidth[i] = 0;
    st.FilePath[i].clear();
    st.Source[i] = kSourceNone;
    st.Name[i].clear();
    st.Name2[i].clear();
    st.SortKey[i] = 0;
    st.SoundGroup[i] = 0;
    p.start.LibraryChanged = true;
}

// Step 5 of the conversion, shared by the import and the batch: the sample loaded silently in
// stretch mode, stretched offline into the time-stretch results. The result's number; 0 when the
// source could not be read to its end (the user is told, and nothing is entered); -1 when no
// result could be written (TimeEffektSave told the user).
int convert(Program& p, int sample) {
    Studios& fx = p.studios;
    const SampleTable& st = p.library.Samples;
    fx.StretchSample = sample;
    fx.StretchSampleName = Trim(st.Name[size_t(sample)] + " " + st.Name2[size_t(sample)]);
    StretchTexts(p);
    TestPoint("converting");
    p.engine.SetKonvertMode(true);
    bool loaded = StretchPlay(p, StretchStart::Neu);
    p.engine.SetKonvertMode(false);
    Effektstop(p, EffectStop::Immer);
    if (!loaded) {
        DefaultCursor(p);
        std::string path = st.Source[size_t(sample)] == kSourceFile ? st.FilePath[size_t(sample)] : fx.StretchSampleName;
        p.dialogs.MsgBox(p.Text(M_IMPORT_SHORT) + " [" + upper(path) + "] " + p.Text(M_CONVERT_UNREADABLE), p.Text(M_BPM_ASK_T), MsgButtons::Ok,
                         MsgIcon::Warning);
        return 0;
    }
    p.screen.StudioBusy = true;  // presses, releases and keys are dropped while the result is saved
    int result = TimeEffektSave(p, ResultKind::Time);
    p.screen.StudioBusy = false;
    return result > 0 ? result : -1;
}

}  // namespace

bool StretchLoaded(const Program& p) { return p.studios.StretchLoaded; }

void StretchTexts(Program& p) {
    if (!panelShown(p)) return;
    const Studios& fx = p.studios;
    std::string source = tempoText(p.Text(M_STRETCH_SOURCE), fx.SourceBPM);
    if (!fx.StretchSampleName.empty()) {
        // The tempo is what the line is for: a long name gives way (a path to its folder's own
        // name first), never the tempo after it.
        const std::string tempo = "  [" + source + "]";
        std::string name = fx.StretchSampleName;
        if (name.size() + tempo.size() > kSourceTextMax) name = FolderNameInDisplayName(name);
        if (name.size() + tempo.size() > kSourceTextMax)
            name = name.substr(0, kSourceTextMax > tempo.size() ? kSourceTextMax - tempo.size() : 0) + "...";
        source = name + tempo;
    }
    Textanzeige(p, "TimeStretchOrginal", source);
    Textanzeige(p, "TimeStretchZiel", tempoText(p.Text(M_STRETCH_TARGET), fx.ZielBPM));
}

int Wav2Bpm(Program& p, int sampleNo) {
    Studios& fx = p.studios;
    int64_t length = 0;
    if (sampleNo >= 1 && sampleNo < kSampleSlots) {
        const SampleTable& st = p.library.Samples;
        int source = st.Source[size_t(sampleNo)];
        if (source == kSourceFile)
            length = p.engine.AWaveDauer(st.FilePath[size_t(sampleNo)]);
        else if (const MappedFile* archive = ArchiveOf(p, source))
            length = p.engine.BWaveDauer(archive, st.Offset[size_t(sampleNo)]);
    }
    const int tempo = DetectedTempo(length);
    fx.StretchTempoSample = sampleNo;
    fx.SourceBPM = std::clamp(tempo, 70, 280);
    fx.ZielBPM = kSongTempo;
    if (fx.SourceBPM > 1.5 * fx.ZielBPM) fx.ZielBPM = RoundHalfEven(fx.SourceBPM / 1.5);
    if (0.5 * fx.ZielBPM > fx.SourceBPM) fx.ZielBPM = RoundHalfEven(fx.SourceBPM / 2.0);
    p.screen.SetState(R_SOURCE, sourceSliderValue(fx));
    if (panelShown(p)) {
        StretchTexts(p);
        SetSliderAndState(p, R_SOURCE, sourceSliderValue(fx));
        SetSliderAndState(p, R_TARGET, kSliderCentre);
    }
    return tempo;
}

bool StretchPlay(Program& p, StretchStart start) {
    Studios& fx = p.studios;
    Screen& s = p.screen;
    bool loaded = true;
    WaitCursor(p);
    // Without a sample there is nothing to play: the voice is not put into stretch mode, where
    // the effects studio would find it.
    if (start != StretchStart::Metro && fx.StretchSample < 1) Effektstop(p, EffectStop::Immer);
    if (start != StretchStart::Metro && fx.StretchSample >= 1) {
        // A loop loaded anew whose tempi the panel does not hold (the converted loop after an
        // import's conversion) is measured first, so it plays and reads at its own tempo.
        if (!(fx.StretchLoaded && start == StretchStart::Alt) && fx.StretchTempoSample != fx.StretchSample) {
            const SampleTable& st = p.library.Samples;
            fx.StretchSampleName = Trim(st.Name[size_t(fx.StretchSample)] + " " + st.Name2[size_t(fx.StretchSample)]);
            Wav2Bpm(p, fx.StretchSample);
        }
        Effektstop(p, EffectStop::Immer);
        p.engine.SetVoiceParam(kStretchRegler, stretchRegler(fx));
        if (fx.StretchLoopWanted) {
            s.SetState(L_TSLOOP, 1);
            if (panelShown(p)) ShowActive(p, L_TSLOOP);
        }
        p.engine.SetVoiceParam(kLoopMode, s.State(L_TSLOOP));
        p.engine.SetVoiceParam(kStretchMode, 1);
        if (fx.StretchLoaded && start == StretchStart::Alt) {
            loaded = p.engine.RWaveLaden("", 123, nullptr, 0, 0);
        } else {
            loaded = LadeEffekt(p, fx.StretchSample);
            fx.StretchLoaded = true;
        }
        fx.StretchPlaying = true;
    }
    if (s.State(B_METRO) != 0) {
        PrepareMetronome(p);
        p.engine.SetVoiceParam(kMetroStart, fx.ZielBPM);
    }
    DefaultCursor(p);
    return loaded;
}

// The click is converted once into the engine's second temporary file, which MetroStart plays.
void PrepareMetronome(Program& p) {
    Studios& fx = p.studios;
    if (fx.MetroPrepared) return;
    const std::string& temp = p.start.EngineTempFile2;
    if (temp.empty()) return;
    if (p.engine.RWavToTemp(p.start.ProgramDir + "metro.zeb", temp, 0, nullptr, 0, 0, 0)) fx.MetroPrepared = true;
}

void StretchSliderMoved(Program& p, int obj, int v) {
    Studios& fx = p.studios;
    if (obj == R_SOURCE) {
        fx.SourceBPM = RoundHalfEven(fx.ZielBPM * ((32767.0 - v) / 32767.0 + 0.5));
    } else {
        // From two thirds of the source tempo at the left end to twice it at the right end.
        if (v < 16383.5)
            fx.ZielBPM = RoundHalfEven(fx.SourceBPM - fx.SourceBPM * ((16383.5 - v) / 16383.5) / 3.0);
        else
            fx.ZielBPM = RoundHalfEven(fx.SourceBPM * ((v - 16383.5) / 16383.5 + 1.0));
    }
    StretchTexts(p);
    bool wasPlaying = fx.StretchPlaying;
    if (!wasPlaying) StretchPlay(p, StretchStart::Alt);
    p.engine.SetVoiceParam(kStretchRegler, stretchRegler(fx));
    // The metronome follows the target: its clicks stay on the beats of what plays.
    if (wasPlaying && obj == R_TARGET && p.screen.State(B_METRO) != 0) p.engine.SetVoiceParam(kMetroStart, fx.ZielBPM);
}

void StretchPanelShown(Program& p) {
    StretchTexts(p);
    SetSliderAndState(p, R_SOURCE, sourceSliderValue(p.studios));
    SetSliderAndState(p, R_TARGET, kSliderCentre);
}

void StretchPanelLeft(Program& p) {
    Studios& fx = p.studios;
    if (!fx.StretchLoaded) return;
    Effektstop(p, EffectStop::Immer);
    p.engine.SetVoiceParam(kStretchMode, 0);
    fx.StretchLoaded = false;
}

bool DropOnTimeStretch(Program& p, int sample, bool) {
    if (sample < 1 || sample >= kSampleSlots) return false;
    Studios& fx = p.studios;
    const SampleTable& st = p.library.Samples;
    fx.StretchSample = sample;
    Wav2Bpm(p, sample);
    fx.StretchSampleName = Trim(st.Name[size_t(sample)] + " " + st.Name2[size_t(sample)]);
    if (panelShown(p)) StretchTexts(p);
    return true;
}

void StretchLoopClicked(Program& p) {
    Studios& fx = p.studios;
    if (p.screen.State(L_TSLOOP) != 0) {
        fx.StretchLoopWanted = true;
        BlendFertig(p);
        StretchPlay(p, StretchStart::Alt);
    } else {
        Effektstop(p, EffectStop::Immer);
        p.engine.SetVoiceParam(kLoopMode, 0);
        fx.StretchLoopWanted = false;
    }
}

void MetronomeClicked(Program& p) {
    if (p.screen.State(B_METRO) != 0)
        StretchPlay(p, StretchStart::Metro);
    else
        p.engine.SetVoiceParam(kMetroStop, 0);
}

ConversionStep AskConversion(Program& p, int sampleNo) {
    Studios& fx = p.studios;
    if (sampleNo < 1 || sampleNo >= kSampleSlots) return ConversionStep::None;
    if (SessionEnding()) return ConversionStep::None;  // the program is ending: the import stays as it came
    fx.StretchSample = sampleNo;
    // A click or Escape while the import converts asks whether to stop converting.
    if (fx.ConvertAnswer == Studios::kConvert) {
        bool pressed = p.platform.KeyPressedSinceLastAsk(vk::LButton);
        pressed = p.platform.KeyPressedSinceLastAsk(vk::Escape) || pressed;
        if (pressed && p.dialogs.MsgBox(p.Text(M_CONVERT_STOP), p.Text(M_BPM_ASK_T), MsgButtons::YesNo, MsgIcon::None) == IdYes)
            fx.ConvertAnswer = Studios::kStopConverting;
    }
    if (fx.ConvertAnswer == Studios::kNotAsked) {
        fx.DetectedBPM = Wav2Bpm(p, sampleNo);
        if (fx.DetectedBPM > 141 || fx.DetectedBPM < 139) {
            DefaultCursor(p);
            const std::string tempo = std::to_string(fx.DetectedBPM);
            int answer = p.dialogs.MsgBox(p.Text(M_BPM_ASK) + " " + tempo + " " + p.Text(M_BPM_ASK2) + " " + tempo + " " + p.Text(M_BPM_ASK3),
                                          p.Text(M_BPM_ASK_T), MsgButtons::YesNo, MsgIcon::None);
            if (answer == IdYes) {
                fx.ConvertAnswer = Studios::kConvert;
                return ConversionStep::OpenPanelAndConvert;
            }
            fx.ConvertAnswer = Studios::kDoNotConvert;
            WaitCursor(p);
        }
    } else if (fx.ConvertAnswer == Studios::kConvert) {
        // Every file of the import has its own tempo: each is measured, not the first one's taken.
        fx.DetectedBPM = Wav2Bpm(p, sampleNo);
    }
    if ((fx.DetectedBPM >= 139 && fx.DetectedBPM <= 141) || fx.ConvertAnswer != Studios::kConvert) return ConversionStep::None;
    return ConversionStep::Convert;
}

void ConversionPanelOpened(Program& p) {
    ZeigeWindow(p);
    for (int key : {int(vk::LButton), vk::Return, vk::Space, vk::Escape}) p.platform.KeyPressedSinceLastAsk(key);
    WaitCursor(p);
}

int ConvertImport(Program& p, int sampleNo, int progress, int count) {
    Studios& fx = p.studios;
    showProgress(p, progress, count);
    int result = convert(p, sampleNo);
    // The imported entry goes once its converted copy is in, or when it cannot be read at all;
    // a result that could not be written leaves the import as it was.
    if (result >= 0) removeImported(p, sampleNo);
    if (result > 0) p.library.Browser.ShowCurrentMarked = false;  // the import shows My Sounds from its top
    // The panel goes on showing the conversion it made, the import's name and tempo against the
    // target: the voice still holds the import, so a slider or the loop LED plays it as the
    // result sounds. The converted loop stands in for the removed entry; loaded anew (StretchPlay),
    // it brings its own name and tempo.
    fx.StretchSample = result > 0 ? result : 0;
    if (result <= 0) fx.StretchSampleName.clear();
    StretchTexts(p);
    return result;
}

bool QueueBatchConversion(Program& p) {
    Studios& fx = p.studios;
    const BrowserState& b = p.library.Browser;
    const NumberRange& special = p.library.NumberRanges[2];
    fx.BatchQueue.clear();
    for (int i = 0; i < b.ButtonCount && i < int(b.PageButtons.size()); ++i) {
        int n = b.PageButtons[size_t(i)].Sample;
        if (!b.PageButtons[size_t(i)].Marked || n < 1 || n >= kSampleSlots) continue;
        if (special.Last > 0 && n >= special.First && n <= special.Last) continue;  // the special track's: never stretched
        fx.BatchQueue.push_back(n);
    }
    if (fx.BatchQueue.empty() && b.ShowCurrentMarked && b.CurrentSample >= 1) fx.BatchQueue.push_back(b.CurrentSample);
    return !fx.BatchQueue.empty();
}

void BeginBatchConversion(Program& p) {
    Studios& fx = p.studios;
    fx.BatchNext = 0;
    fx.BatchConverted = 0;
    fx.BatchLastSample = 0;
    fx.BatchRunning = true;
}

// One loop of the batch per timer step, so the screen shows each one's progress.
BatchStep PollStretchConversion(Program& p) {
    Studios& fx = p.studios;
    if (!fx.BatchRunning) return {};
    while (fx.BatchNext < fx.BatchQueue.size() && fx.BatchQueue[fx.BatchNext] == 0) ++fx.BatchNext;
    if (fx.BatchNext < fx.BatchQueue.size()) {
        int sample = fx.BatchQueue[fx.BatchNext];
        fx.BatchQueue[fx.BatchNext++] = 0;
        const SampleTable& st = p.library.Samples;
        if (st.Source[size_t(sample)] == kSourceNone) return {};  // deleted meanwhile
        int tempo = Wav2Bpm(p, sample);
        if (tempo >= 139 && tempo <= 141) return {};  // already at the song's tempo
        showProgress(p, int(fx.BatchNext), int(fx.BatchQueue.size()));
        int result = convert(p, sample);
        if (result > 0) {
            fx.BatchLastSample = result;
            ++fx.BatchConverted;
        }
        return {BatchStep::Converted, result};
    }
    fx.BatchRunning = false;
    fx.BatchQueue.clear();
    return {BatchStep::Done, fx.BatchLastSample};
}

void BatchStepShown(Program& p, int result) {
    StretchTexts(p);
    if (result < 0) p.studios.BatchRunning = false;  // the disk refuses results: the rest would fail alike
}

void BatchConversionMessage(Program& p) {
    p.dialogs.MsgBox(p.Text(p.studios.BatchConverted > 0 ? 262 : 299), p.Text(M_RESULT_T), MsgButtons::Ok, MsgIcon::Information);
}

// A press or key while a batch runs asks whether to stop it; the loops converted so far stay.
bool StretchQuestion(Program& p) {
    Studios& fx = p.studios;
    if (!fx.BatchRunning) return false;
    if (p.dialogs.MsgBox(p.Text(M_RESULT_DISCARD), p.Text(M_RESULT_T), MsgButtons::YesNo, MsgIcon::None) != IdYes) return false;
    fx.BatchRunning = false;
    fx.BatchQueue.clear();
    return true;
}

}  // namespace nubo
