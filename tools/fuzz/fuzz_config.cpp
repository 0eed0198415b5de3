// libFuzzer target: the small records of the config folder. The first byte picks the reader, the
// rest is the file: 0 "recording" (the take offset), 1 "folders" (where the file dialogs open),
// 2 an installer record (".inf": the first value names a folder), then what the program makes of
// that value: a folder to sweep and the partner archive's path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/archives.h"
#include "mixfile/dialog_folders.h"
#include "platform/files.h"
#include "program/mix_state.h"
#include "startup/recording_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            int ms = nubo::RecordOffsetMsFromText(text);
            if (ms < -nubo::kMaxRecordOffsetMs || ms > nubo::kMaxRecordOffsetMs) __builtin_trap();
            break;
        }
        case 1: {
            nubo::MixState m;
            nubo::DialogFoldersFromText(m, text);
            // A remembered folder is absolute and ends in "/", else it is not taken.
            for (const std::string* d : {&m.LastLoadDir, &m.LastSaveDir, &m.LastExportDir})
                if (!d->empty() && (d->front() != '/' || d->back() != '/')) __builtin_trap();
            break;
        }
        default: {
            std::string value = nubo::RecordFirstValue(text);
            if (value.find_first_of("\r\n") != std::string::npos) __builtin_trap();
            volatile size_t sink = nubo::WithSlash(nubo::ToNativePath(value)).size() +
                                   nubo::ToNativePath(value + "kelto20").size();
            (void)sink;
            break;
        }
    }
    return 0;
}
