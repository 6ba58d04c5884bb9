#include "core/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/crash/Crash.h"
#include "platform/system/Clock.h"
#include "platform/system/CrashFormat.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"
#include "platform/system/Utf8.h"

namespace {

// The one log, for the crash capture's handler, which must not run a static's initialisation.
LogFile* s_log = nullptr;

constexpr const char s_lastWords[] = "Fatal error. Calling crash dump";

} // namespace

LogFile& LogFile::Get() {
    static LogFile s_instance;
    s_log = &s_instance;
    return s_instance;
}

LogFile::~LogFile() { Close(); }

int LogFile::OpenFile(const std::string& host) {
    // A link in the log's place (put there to have the program write over another file) is refused
    // rather than followed.
    return Platform::OpenFileForWriting(host, 0644);
}

bool LogFile::WriteBuffered() {
    const bool written = Platform::CrashWriteAll(fd, buffer, buffered);
    buffered = 0;
    return written;
}

bool LogFile::Open(const char* name, Place place) {
    Close();
    failure.clear();
    failureTaken = false;
    std::string description;
    if (name != nullptr || place == Place::InstallFolder) {
        const std::string host = Platform::HostPath(name ? name : DefaultName);
        fd = OpenFile(host);
        if (fd >= 0) {
            path = host;
            return true;
        }
        description = host + ": " + std::strerror(errno);
    }
    // The install folder is not the user's to write (or not the program's, for an installed one): the log
    // goes to the user's own state folder.
    const std::string state = Platform::UserStateFolder();
    if (name == nullptr) {
        if (!description.empty()) {
            description += "; ";
        }
        if (state.empty()) {
            description += "the user has no state folder";
        } else if (!Platform::MakeFolders(state.substr(0, state.size() - 1), 0700)) {
            description += state + ": " + std::strerror(errno);
        } else {
            const std::string inState = state + "log.txt";
            fd = OpenFile(inState);
            if (fd >= 0) {
                path = inState;
                return true;
            }
            description += inState + ": " + std::strerror(errno);
        }
    }
    NoteFailure("the log cannot be opened (" + description + ")");
    return false;
}

void LogFile::NoteFailure(const std::string& description) {
    if (!failure.empty()) {
        return;
    }
    failure = description;
    std::fprintf(stderr, "Quillmere: %s\n", description.c_str());
}

bool LogFile::TakeFailure(std::string& description) {
    if (failure.empty() || failureTaken) {
        return false;
    }
    failureTaken = true;
    description = failure;
    return true;
}

void LogFile::Write(const char* text) {
    if (fd < 0) {
        return;
    }
    Platform::LocalTime now = Platform::GetLocalTime();
    char line[LineCapacity];
    int prefix = std::snprintf(line, sizeof line, "%02d:%02d:%02d ", now.hour, now.minute, now.second);
    // Room for the text: the buffer less the stamp, the CR LF and the terminator. A cut never splits
    // a UTF-8 sequence.
    size_t room = sizeof line - size_t(prefix) - 3;
    const size_t length = Platform::Utf8::CutLength(text, room);
    std::memcpy(line + prefix, text, length);
    // The program names its data paths with backslashes; the log shows every path as the host writes it.
    std::replace(line + prefix, line + prefix + length, '\\', '/');
    std::memcpy(line + prefix + length, "\r\n", 3);
    const size_t size = size_t(prefix) + length + 2;
    bool written = true;
    if (buffered + size > sizeof buffer) {
        written = WriteBuffered();
    }
    std::memcpy(buffer + buffered, line, size);
    buffered += size;
    if (!deferFlush) {
        written = WriteBuffered() && written;
    }
    if (!written) {
        NoteFailure("the log " + path + " cannot be written (" + std::strerror(errno) + ")");
    }
}

void LogFile::Close() {
    if (fd >= 0) {
        const bool written = WriteBuffered();
        if (!Platform::CloseFile(fd) || !written) {
            NoteFailure("the log " + path + " cannot be written (" + std::strerror(errno) + ")");
        }
        fd = -1;
        path.clear();
    }
}

void LogFile::SetDeferFlush(bool defer) {
    deferFlush = defer;
    if (!defer && fd >= 0 && !WriteBuffered()) {
        NoteFailure("the log " + path + " cannot be written (" + std::strerror(errno) + ")");
    }
}

void LogFile::WriteLastWords() {
    LogFile* log = s_log;
    if (log == nullptr || log->fd < 0) {
        return;
    }
    log->WriteBuffered();
    // The time stamp as every line has it, by the local time the capture keeps without the C library.
    const Platform::CrashTime now = Platform::CrashLocalTime();
    char line[128];
    const size_t size = Platform::FormatCrash(line, sizeof line, "%02d:%02d:%02d %s\r\n", now.hour, now.minute,
                                              now.second, s_lastWords);
    Platform::CrashWriteAll(log->fd, line, size);
    Platform::CloseFile(log->fd);
    log->fd = -1;
}
