// The automatic save and its recovery copies.
#include "document/DocumentAutoSave.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/DocumentStrings.h"
#include "document/Scene.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SafeFile.h"
#include "platform/system/System.h"
#include "platform/system/TextCase.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// The file beside a copy that names its garden's own file, on one line.
constexpr const char* SourceSuffix = ".path";
constexpr const char* Extension = ".qmd";

std::string LeafOf(const std::string& path) {
    // Both separators count, whichever platform the path was written on.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

DocumentAutoSave::DocumentAutoSave() { SetClock({}); }

void DocumentAutoSave::SetClock(Clock newClock) {
    if (newClock) {
        clock = std::move(newClock);
    } else {
        // The time of the frame being run, which the App sets before the controls update.
        clock = [] { return App::Get().GetCurrentTime() / 1000.0; };
    }
    // The interval start was read from the previous clock and cannot be compared with the new one,
    // so the next Update begins a fresh interval.
    started = false;
}

std::string DocumentAutoSave::GetFolder() {
    const std::string state = Platform::UserStateFolder();
    // The name is appended directly, so the state folder has to end with a separator. An empty
    // result means there is no such folder, which Write reports as a failure.
    return state.empty() ? std::string() : state + "recovery/";
}

bool DocumentAutoSave::FindCopy(RecoveryCopy& found) {
    const std::string folder = GetFolder();
    bool any = false;
    for (const Platform::DirectoryEntry& entry : Platform::ListDirectory(folder, std::string("*") + Extension)) {
        const std::string copy = folder + entry.name;
        int64_t time = 0;
        // Keeps the newest copy; of two with the same time, the one listed first stays.
        if (entry.isDirectory || !Platform::FileExists(copy) || !Platform::GetModifiedTime(copy, time) ||
            (any && time <= found.time)) {
            continue;
        }
        std::string source;
        Platform::ReadRegularFile(copy + SourceSuffix, source);
        // The result of the read is not checked, so a copy without its companion file is still
        // offered. For a garden that was never saved the file holds just a newline, which gives an
        // empty source.
        found = {copy, source.substr(0, source.find('\n')), time};
        any = true;
    }
    return any;
}

void DocumentAutoSave::RemoveCopy(const std::string& copy) {
    if (copy.empty()) {
        return;
    }
    // The copy goes first. If only its companion is left behind, FindCopy does not list it, since
    // that name does not end in the extension.
    Platform::DeleteFile(copy);
    Platform::DeleteFile(copy + SourceSuffix);
}

void DocumentAutoSave::Discard() {
    RemoveCopy(written);
    written.clear();
    writtenChanges = 0;
}

void DocumentAutoSave::Adopt(const RecoveryCopy& copy, uint32_t changes) {
    // From here the found copy counts as written by this session: Discard deletes it, and Update
    // does not write it again while the change count equals the one given.
    written = copy.copy;
    writtenChanges = changes;
}

bool DocumentAutoSave::Write(Scene& scene, std::string& reason) {
    const std::string folder = GetFolder();
    if (folder.empty()) {
        reason = "There is no per-user state folder.";
        return false;
    }
    if (!Platform::MakeFolders(folder, 0700)) {
        reason = std::string("The folder cannot be made: ") + std::strerror(errno) + ".";
        return false;
    }
    const std::string& document = scene.GetPath();
    std::string name = document.empty() ? std::string(DocumentString(StringId::Untitled)) : LeafOf(document);
    // FindCopy lists by extension, so a name without it, such as "park", becomes "park.qmd".
    if (!Platform::EndsWithNoCase(name, Extension)) {
        name += Extension;
    }
    const std::string copy = folder + name;
    // The garden's name has changed since the last copy, so the copy under the old name is removed
    // rather than left to be found as a second one.
    if (!written.empty() && written != copy) {
        Discard();
    }
    const std::string text = scene.WriteDocumentText();
    const std::string source = document + "\n";
    // The companion is written before the copy, so a new copy does not appear to FindCopy before
    // the file that names its source. The written state below changes only when both succeed.
    if (!Platform::ReplaceFile(copy + SourceSuffix, source.data(), source.size(), &reason) ||
        !Platform::ReplaceFile(copy, text.data(), text.size(), &reason)) {
        return false;
    }
    written = copy;
    writtenChanges = scene.GetChangeCount();
    return true;
}

bool DocumentAutoSave::Update(Scene& scene, const Settings& settings) {
    const double now = clock();
    // The first call, a save or a new path restarts the interval, and that call writes nothing. A
    // manual save thus puts the next automatic one off by a full interval.
    if (!started || scene.GetLastSaveTime() != seenSaveTime || scene.GetPath() != seenPath) {
        started = true;
        intervalStart = now;
        seenSaveTime = scene.GetLastSaveTime();
        seenPath = scene.GetPath();
        return false;
    }
    const float minutes = settings.GetAutoSaveFreq();
    // A frequency that is not a positive number of minutes would save every frame.
    if (!settings.IsAutoSaveEnabled() || !std::isfinite(minutes) || minutes <= 0 ||
        now - intervalStart < minutes * 60.0) {
        return false;
    }
    // Restarted before the remaining checks, so an unchanged garden or a failed write waits a
    // whole interval, 600 seconds at 10 minutes, instead of trying again every frame.
    intervalStart = now;
    // A copy that holds every change already is not written again.
    if (!scene.IsModified() || scene.IsRealtime() || (!written.empty() && scene.GetChangeCount() == writtenChanges)) {
        return false;
    }
    std::string reason;
    if (!Write(scene, reason)) {
        App::Get().Log("The automatic save could not write its recovery copy in %s: %s; trying again in %g minutes",
                       GetFolder().c_str(), reason.c_str(), minutes);
        // Each failure is logged, but the box appears once per run of failures; a successful write
        // arms it again.
        if (!failureTold) {
            failureTold = true;
            App::Get().ErrorBox(StringId::AutoSaveFailed, GetFolder().c_str(), reason);
        }
        return false;
    }
    failureTold = false;
    App::Get().Log("Saved the changes of %s in the recovery copy %s", scene.GetTitle().c_str(), written.c_str());
    return true;
}
