#pragma once
// Mix settings and the current mix file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nubo {

struct EditHistory;  // dispatch/history.h

// MixSettings::Pan of a track: where it sounds (the values stand in mix files).
enum TrackPan : int16_t { kPanBoth = 0, kPanLeft = 1, kPanRight = 2, kPanSilent = 3 };

// The mix-wide settings stored with the arrangement.
struct MixSettings {
    int32_t Tempo = 140;                   // beats per minute, 120..160
    bool KeyLock = false;                  // the tempo stretches time and keeps the key
    std::array<int16_t, 18> Pan{};         // per track, a TrackPan value
    std::array<int16_t, 18> TrackVolume{}; // per track, 0..32767
    std::string Composer, SongName;
    MixSettings() {
        Pan[14] = kPanLeft;
        Pan[15] = kPanRight;
        TrackVolume.fill(26800);
    }
};

// Ten records carried through mix files; only the mix file itself reads or writes them.
struct MixExtraRecord {
    std::string TextA;
    int16_t ValueA = 0;
    std::string TextB;
    int16_t C = 0, D = 0, E = 0, F = 0;
};

struct MixState {
    MixSettings Settings;
    std::string MixName;              // shown in the "Mix" field
    std::string LastDialogPath;       // the file the next LoadMixFile reads
    std::string LastLoadDir, LastSaveDir, LastExportDir;  // where the dialogs open
    int ExportBars = 0;
    std::array<MixExtraRecord, 10> MixExtraTable;
    std::array<uint8_t, 18> DrumEffectSwitches{};  // 16-bit switches at 0, 6 and 12
    std::shared_ptr<EditHistory> History;  // the undo history, started with the start mix
    std::vector<std::string> RecentMixes;  // loaded or saved, the newest first (mixfile/recent_mixes.h)
};

}  // namespace nubo
