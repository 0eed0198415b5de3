#include "dispatch/wave_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dispatch/follow_ups.h"
#include "dispatch/scene_activation.h"
#include "engine/ui/dialogs.h"
#include "library/browser.h"
#include "library/sorting.h"
#include "library/user_samples.h"
#include "platform/files.h"
#include "platform/vkeys.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "studios/time_stretch.h"

namespace nubo {

namespace {

constexpr int kImportGroup = 10;
constexpr int kMySoundsButton = 54;
constexpr uint32_t kOneDrop = 1000;  // ms between the files of one drop, at most

// New user samples reach the browser's lists, and the browser shows their group from its top.
void showImported(Program& p) {
    RebuildImportOrder(p);
    sorting(p, false);
    ResetBrowserScroll(p);
    AktiviereGruppe(p, kMySoundsButton, false, GroupChoice::Normal);
}

}  // namespace

int Umwandlung(Program& p, int sampleNo, int progress, int count) {
    const ConversionStep step = AskConversion(p, sampleNo);
    if (step == ConversionStep::None) return 0;
    if (step == ConversionStep::OpenPanelAndConvert) {
        OpenStretchPanel(p);
        ConversionPanelOpened(p);
    }
    return ConvertImport(p, sampleNo, progress, count);
}

void ImportDroppedFile(Program& p, const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // The files of one drop arrive together: they are one import and share the question's answer.
    const uint32_t now = p.platform.GetClock().Now();
    Studios& fx = p.studios;
    if (now - fx.LastDropTime > kOneDrop) fx.ConvertAnswer = Studios::kNotAsked;
    int sample = RegisterUserSample(p, path, path.substr(slash + 1), folder, 0, kImportGroup);
    if (sample > 0) {
        Umwandlung(p, sample);
        showImported(p);
    }
    fx.LastDropTime = p.platform.GetClock().Now();
}

void WaveImportCommand(Program& p) {
    Library& lib = p.library;
    DefaultCursor(p);
    if (!lib.LastImportDirectory.empty()) p.dialogs.StartFolder = lib.LastImportDirectory;
    p.dialogs.DoWaveImportDlg(0);
    p.engine.AStop();
    std::string result = p.dialogs.DLG_GetResult();
    result = result.substr(0, std::min(result.find('\0'), size_t(10000)));
    if (!p.dialogs.StartFolder.empty()) lib.LastImportDirectory = p.dialogs.StartFolder;  // where it ended
    for (int key : {int(vk::LButton), vk::Return, vk::Space, vk::Escape}) p.platform.KeyPressedSinceLastAsk(key);
    p.studios.ConvertAnswer = Studios::kNotAsked;  // the conversion question comes once per import
    if (result.find_first_not_of(' ') == std::string::npos) return;

    // One path, or a folder followed by names each introduced by a double quote.
    std::string folder;
    std::vector<std::string> names;
    size_t quote = result.find('"');
    if (quote == std::string::npos) {
        std::string path = ToNativePath(result);
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) return;  // no folder: nothing to import
        folder = path.substr(0, slash + 1);
        names.push_back(path.substr(slash + 1));
    } else {
        folder = ToNativePath(result.substr(0, quote));
        while (folder.size() > 1 && folder.compare(folder.size() - 2, 2, "//") == 0) folder.pop_back();
        folder = WithSlash(folder);
        for (size_t at = quote; at != std::string::npos;) {
            size_t next = result.find('"', at + 1);
            names.push_back(result.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
        }
    }
    lib.LastImportDirectory = folder;
    const int count = int(std::count_if(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); }));
    int at = 0;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        int sample = RegisterUserSample(p, folder + name, name, folder, 0, kImportGroup);
        if (sample < 0) break;  // Cancel
        ++at;
        if (sample > 0) Umwandlung(p, sample, at, count);
    }
    showImported(p);
    DefaultCursor(p);
}

}  // namespace nubo
