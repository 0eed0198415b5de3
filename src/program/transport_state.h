#pragma once
// Transport and timer state: playing, recording, red bar, loop range, the pass ring, the clock.
#include <array>
#include <cstdint>
#include <string>

#include "platform/image.h"

namespace nubo {

constexpr int kPassRing = 100;

// Transport::RestartCountdown: 0 idle; from 1 it counts timer steps, and play restarts once it passes
// kRestartSteps; kRestartStopping marks the stop on the way to a restart, which keeps the play
// buttons lit and the display as it is.
constexpr int kRestartSteps = 36;
constexpr int kRestartStopping = 1000;
// Transport::EditorOpenCountdown: 0 idle; from 1 it counts timer steps, and the sample editor opens
// once it passes kEditorOpenSteps.
constexpr int kEditorOpenSteps = 15;
// PointerAids::DragOverGroup when a dragged user sample is over no group button.
constexpr int kNoDropGroup = 99;

// The pointer aids: balloon, repeat stepping, edge zones, drag following, group blink.
struct PointerAids {
    int LitGroup = 0;
    int DragOverGroup = kNoDropGroup;  // the group button under a dragged user sample, - G_GROUP1
    int PointerX = 0, PointerY = 0;
    int HoverX = -1, HoverY = -1;
    int EdgeZone = 0;
    uint32_t EdgeZoneSince = 0;
    int RepeatKind = 0;  // 1 view left, 2 view right, 3 browser up, 4 browser down
    int RepeatCount = 0;
    int RepeatInterval = 0, RepeatWait = 0;  // milliseconds, 20 off per timer step
    bool StepMovesRedBar = false;
    int LastPointerX = -1, LastPointerY = -1, LastOriginTick = -1;
    // The help balloon.
    bool BalloonShown = false;
    int BalloonX = 0, BalloonY = 0, BalloonW = 0, BalloonH = 0;
    std::string BalloonText;
    Image BalloonPicture;  // the balloon as shown, drawn when it opens
};

struct Transport {
    bool Playing = false;
    bool RecordMode = false;  // a microphone take runs with the mix
    bool Recording = false;   // the recorder runs (polled by the main loop)
    int RedBar = 0;           // 0-based bar playback starts from
    bool LoopOn = false;
    int LoopFirstBar = 0, LoopLastBar = 0;  // 1-based, last included; 0, 0 = no range

    // Fixed-point values (four decimals, see playback/fixed.h).
    std::array<int32_t, 17> TrackCursor{};  // last tick handed to the engine, per track
    int64_t SongOffset = 0;     // song byte that engine time 0 stands for
    int64_t LoopBase = 0;
    int64_t WrapTicks = 0;      // ticks added for the passes already queued
    int64_t PieceHorizon = 0;   // engine byte at which queued pieces are cut off
    int64_t Elapsed = 0;        // engine bytes played since AStart

    int64_t PlayLimit = 0;      // last value given to APos (bytes: past 2^31 in long songs)
    int32_t StartLimit = 0;     // value given to AStart
    std::array<int64_t, kPassRing> PassStart{};  // start of each queued pass (whole bytes)
    int PassWrite = 1, PassRead = 0;
    int RestartCountdown = 0;   // steps to a restart, or kRestartStopping (see above)
    bool PointerResetPending = false, EffectRestartPending = false;
    bool ExportRunning = false, ExportFinished = false;
    bool ExportSucceeded = false;  // the last export's file was written completely
    std::string ExportPath;
    bool EngineWarningShown = false;
    bool RecCutShown = false;   // the warning of a take cut short was shown

    // Timer (clock-driven work).
    int TimerSteps = 0;
    uint32_t LastStepTime = 0;
    bool OverflowRestart = false;
    uint32_t LastNudge = 0;
    int EditorOpenCountdown = 0;
    int CursorBar = 0, PreviousCursorBar = 0;
    int CursorX = 0;            // column of the drawn cursor line in the track area; 0 = none
    int ShownSeconds = -1, ShownBar = -1;
    uint32_t TimeDisplayHold = 0;

    int VolBar[3] = {-1, -1, -1};  // meter handles of P_INMETER, P_HYPMETER, P_FXMETER

    PointerAids Aids;
};

// A restart of play counts down (and this is not the stop on the way to it).
inline bool RestartCounting(const Transport& t) {
    return t.RestartCountdown > 0 && t.RestartCountdown < kRestartStopping;
}

}  // namespace nubo
