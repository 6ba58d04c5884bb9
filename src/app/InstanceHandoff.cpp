#include "app/InstanceHandoff.h"

#include "core/App.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"
#include "platform/system/SafeFile.h"
#include "platform/system/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view DocumentExtension = ".qmd";
constexpr std::string_view RequestExtension = ".open";
// Longer than any path the host accepts; a bigger request is no request of ours.
constexpr size_t MaxRequestBytes = 4096;
// A request's name: the lock's name, the start time and the process id, both with a fixed number of
// digits so that the order of the names is the order of the starts.
constexpr int TimeDigits = 19;
constexpr int ProcessDigits = 10;

// Why a path cannot be handed over, or null when it can: an absolute path of one line, free of
// control characters, that names a document file.
const char* RefusalOf(std::string_view path) {
    if (path.empty() || path.front() != '/') {
        return "not an absolute path";
    }
    if (path.size() >= MaxRequestBytes) {
        return "too long";
    }
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "holds control characters";
        }
    }
    if (path.size() <= DocumentExtension.size() ||
        !Platform::EqualNoCase(path.substr(path.size() - DocumentExtension.size()), DocumentExtension)) {
        return "not a document file";
    }
    return nullptr;
}

// The lock's folder (with its '/') and its name without the extension.
struct LockName {
    std::string folder;
    std::string stem;
};

LockName SplitLockPath(const std::string& lockPath) {
    const size_t slash = lockPath.find_last_of('/');
    LockName name;
    name.folder = slash == std::string::npos ? std::string() : lockPath.substr(0, slash + 1);
    name.stem = slash == std::string::npos ? lockPath : lockPath.substr(slash + 1);
    if (const size_t dot = name.stem.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.stem.resize(dot);
    }
    return name;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The start time in a request's name (stem.TIME.PROCESS.open), or -1 for a name that is no request of
// this lock.
int64_t StartTimeOf(std::string_view name, std::string_view stem) {
    if (!name.starts_with(stem) || !name.ends_with(RequestExtension)) {
        return -1;
    }
    name.remove_prefix(stem.size());
    name.remove_suffix(RequestExtension.size());
    if (name.size() != size_t(1 + TimeDigits + 1 + ProcessDigits) || name[0] != '.' || name[1 + TimeDigits] != '.') {
        return -1;
    }
    const std::string_view time = name.substr(1, TimeDigits);
    if (!AllDigits(time) || !AllDigits(name.substr(2 + TimeDigits))) {
        return -1;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), value);
    return error == std::errc() && end == time.data() + time.size() ? value : -1;
}

// The requests of the lock, earliest start first.
std::vector<std::string> ListRequests(const LockName& lock) {
    std::vector<std::string> requests;
    for (const Platform::DirectoryEntry& entry : Platform::ListDirectory(lock.folder, lock.stem + ".*.open")) {
        if (!entry.isDirectory && StartTimeOf(entry.name, lock.stem) >= 0) {
            requests.push_back(entry.name);
        }
    }
    return requests;
}

// Reads and removes one request; the path it holds, or null with the reason it is refused. Only a plain
// file of this user is read, never a link.
const char* ReadRequest(const std::string& path, std::string& text) {
    Platform::EntryInfo info;
    const char* refusal = nullptr;
    if (!Platform::GetEntryInfo(path, info)) {
        refusal = "not a readable request";
    } else if (info.kind != Platform::EntryInfo::Kind::File) {
        refusal = "not a plain file";
    } else if (!info.ownedByUser) {
        refusal = "written by another user";
    } else if (info.size < 0 || size_t(info.size) > MaxRequestBytes) {
        refusal = "too long";
    } else if (!Platform::ReadRegularFile(path, text) || text.size() > MaxRequestBytes) {
        refusal = "not a readable request";
    }
    // Removed whatever it holds, so that a bad request is reported once and not at every pass.
    Platform::DeleteFile(path);
    if (refusal != nullptr) {
        return refusal;
    }
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return RefusalOf(text);
}

} // namespace

namespace InstanceHandoff {

std::string RequestPathFor(const std::string& lockPath, int64_t startTime, int processId) {
    const LockName lock = SplitLockPath(lockPath);
    char name[64];
    std::snprintf(name, sizeof name, ".%0*" PRId64 ".%0*d", TimeDigits, startTime < 0 ? int64_t(0) : startTime,
                  ProcessDigits, processId < 0 ? 0 : processId);
    return lock.folder + lock.stem + name + std::string(RequestExtension);
}

bool Send(const std::string& lockPath, int64_t startTime, const std::string& documentPath) {
    std::string path = documentPath;
    if (!path.empty() && path.front() != '/') {
        path = Platform::GetCurrentDirectory() + "/" + path;
    }
    if (const char* refusal = RefusalOf(path)) {
        App::Get().Log("InstanceHandoff::Send: %s is %s", documentPath.c_str(), refusal);
        return false;
    }
    const std::string requestPath = RequestPathFor(lockPath, startTime, Platform::CurrentProcessId());
    const std::string text = path + "\n";
    std::string reason;
    if (!Platform::ReplaceFile(requestPath, text.data(), text.size(), &reason)) {
        App::Get().Log("InstanceHandoff::Send: cannot write %s: %s", requestPath.c_str(), reason.c_str());
        return false;
    }
    return true;
}

bool TakeNext(const std::string& lockPath, std::string& documentPath) {
    const LockName lock = SplitLockPath(lockPath);
    for (const std::string& name : ListRequests(lock)) {
        std::string text;
        if (const char* refusal = ReadRequest(lock.folder + name, text)) {
            App::Get().Log("InstanceHandoff::TakeNext: ignored the request %s: %s", name.c_str(), refusal);
            continue;
        }
        documentPath = std::move(text);
        return true;
    }
    return false;
}

void RemoveStale(const std::string& lockPath, int64_t before) {
    const LockName lock = SplitLockPath(lockPath);
    for (const std::string& name : ListRequests(lock)) {
        const std::string path = lock.folder + name;
        Platform::EntryInfo info;
        if (Platform::GetEntryInfo(path, info) && info.modified < before) {
            Platform::DeleteFile(path);
        }
    }
}

} // namespace InstanceHandoff
