// Fuzz target for the settings store reader: the machine's store is written by the installer, outside
// this program, so its reader must take any bytes without harm.
#include "platform/system/SettingsStore.h"
#include "platform/system/Diagnostics.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Writes each input out as the whole machine-scope settings file, then opens three key paths in it
// and reads back every value they list, both as integer and as string. Results are discarded, so
// only a crash or a sanitizer report counts as a finding.
void Quiet(const char*) {}

const std::string& StorePath() {
    // Made once per process, so all inputs reuse one path. The template is a local array because
    // mkdtemp overwrites its X's in place.
    static const std::string path = [] {
        char folder[] = "/tmp/qm-fuzz-settings-XXXXXX";
        const char* made = mkdtemp(folder);
        return std::string(made ? made : "/tmp") + "/machine.settings";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::SetLogSink(Quiet);
    Platform::SetSettingsStorePath(Platform::SettingsScope::Machine, StorePath());
    // O_TRUNC drops the previous input's bytes; otherwise a shorter input would keep the tail of a
    // longer one.
    int fd = open(StorePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return 0;
    }
    bool written = write(fd, data, size) == ssize_t(size);
    close(fd);
    if (!written) {
        return 0;
    }
    for (const char* path : {"Software", "Software\\Tessaly\\Quillmere", "A"}) {
        if (auto key = Platform::SettingsKey::Open(Platform::SettingsScope::Machine, path)) {
            for (const std::string& name : key->GetValueNames()) {
                if (auto value = key->QueryValue(name)) {
                    (void)value->AsInteger();
                    (void)value->AsString().size();
                }
            }
            // Asked for by name even when the key lists no such value, which also exercises the
            // lookup of an absent one.
            std::string text;
            key->GetString("Directory", &text);
        }
    }
    return 0;
}
