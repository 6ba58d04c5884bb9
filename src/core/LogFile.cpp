#include "core/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/System.h"

LogFile& LogFile::Get() {
    static LogFile s_log;
    return s_log;
}

LogFile::~LogFile() { Close(); }

std::FILE* LogFile::OpenFile(const std::string& host) {
    // O_NOFOLLOW: a link in the log's place (put there to have the program write over another file)
    // is refused rather than followed.
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* opened = fdopen(fd, "wb");
    if (opened == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return opened;
}

bool LogFile::Open(const char* name) {
    Close();
    failure.clear();
    failureTaken = false;
    const std::string host = Platform::HostPath(name ? name : DefaultName);
    file = OpenFile(host);
    if (file != nullptr) {
        path = host;
        return true;
    }
    std::string description = host + ": " + std::strerror(errno);
    // The install folder is not the user's to write: the log goes to the user's own state folder.
    const std::string state = Platform::UserStateFolder();
    if (name == nullptr && !state.empty() && Platform::MakeFolders(state.substr(0, state.size() - 1), 0700)) {
        const std::string fallback = state + "log.txt";
        file = OpenFile(fallback);
        if (file != nullptr) {
            path = fallback;
            return true;
        }
        description += "; " + fallback + ": " + std::strerror(errno);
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
    if (!file) {
        return;
    }
    Platform::LocalTime now = Platform::GetLocalTime();
    char line[LineCapacity];
    int prefix = std::snprintf(line, sizeof line, "%02d:%02d:%02d ", now.hour, now.minute, now.second);
    // Room for the text: the buffer less the stamp, the CR LF and the terminator. A cut never splits
    // a UTF-8 sequence.
    size_t room = sizeof line - size_t(prefix) - 3;
    size_t length = std::strlen(text);
    if (length > room) {
        length = room;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(line + prefix, text, length);
    // The program names its data paths with backslashes; the log shows every path as the host writes it.
    std::replace(line + prefix, line + prefix + length, '\\', '/');
    std::memcpy(line + prefix + length, "\r\n", 3);
    const size_t size = size_t(prefix) + length + 2;
    const bool written = std::fwrite(line, 1, size, file) == size;
    const bool flushed = deferFlush || std::fflush(file) == 0;
    if (!written || !flushed) {
        NoteFailure("the log " + path + " cannot be written (" + std::strerror(errno) + ")");
    }
}

void LogFile::Close() {
    if (file) {
        if (std::fclose(file) != 0) {
            NoteFailure("the log " + path + " cannot be written (" + std::strerror(errno) + ")");
        }
        file = nullptr;
        path.clear();
    }
}

void LogFile::SetDeferFlush(bool defer) {
    deferFlush = defer;
    if (!defer && file && std::fflush(file) != 0) {
        NoteFailure("the log " + path + " cannot be written (" + std::strerror(errno) + ")");
    }
}
