#include "core/LogFile.h"

#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/FileSystem.h"

LogFile& LogFile::Get() {
    static LogFile s_log;
    return s_log;
}

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const char* name) {
    Close();
    std::string host = Platform::HostPath(name ? name : DefaultName);
    file = std::fopen(host.c_str(), "wb");
    return file != nullptr;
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
    std::memcpy(line + prefix + length, "\r\n", 3);
    std::fwrite(line, 1, size_t(prefix) + length + 2, file);
    if (!deferFlush) {
        std::fflush(file);
    }
}

void LogFile::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

void LogFile::SetDeferFlush(bool defer) {
    deferFlush = defer;
    if (!defer && file) {
        std::fflush(file);
    }
}
