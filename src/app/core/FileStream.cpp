/*
 * Wraps a C stdio file as a byte stream that does its own text translation. Open always gives the
 * host a binary mode and records text mode in a flag; Read, Write and ReadLine then consult that
 * flag to turn CR LF into LF or back. All of them share one file pointer and its position, so the
 * look-ahead helpers must consume a line end completely or put the position back. On a closed
 * stream the operations here that test for it return zero.
 */
#include "app/core/FileStream.h"

#include <climits>
#include <cstring>

#include "platform/FileSystem.h"

FileStream::~FileStream() { Close(); }

// Clearing the pointer makes a second call do nothing, so the destructor can follow an explicit
// Close.
void FileStream::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

// A stream can be reopened: the previous file is closed first, and the name is kept even when
// opening fails.
bool FileStream::Open(const char* fileName, const char* mode) {
    name = fileName ? fileName : "";
    Close();
    if (!fileName || !mode) {
        return false;
    }
    // The host makes no difference between text and binary; the stream translates text itself.
    std::string hostMode;
    // Text is the default, so "r" and "rt" both reach the host as "rb" with translation on, while
    // "rb" turns it off.
    bool binary = false;
    for (const char* m = mode; *m; ++m) {
        if (*m == 'b') {
            binary = true;
        } else if (*m != 't') {
            hostMode += *m;
        }
    }
    textMode = !binary;
    hostMode += 'b';
    file = std::fopen(Platform::HostPath(name).c_str(), hostMode.c_str());
    return file != nullptr;
}

// Consumes the next byte only if it is LF; any other byte is pushed back for the next read.
bool FileStream::TakeLineFeedAfterCr() {
    int next = std::getc(file);
    if (next == '\n') {
        return true;
    }
    if (next != EOF) {
        std::ungetc(next, file);
    }
    return false;
}

bool FileStream::TakeLineEnd() {
    long here = std::ftell(file);
    int next = std::getc(file);
    if (next == '\n' || (next == '\r' && textMode && TakeLineFeedAfterCr())) {
        return true;
    }
    // Up to two bytes may have been read by now, more than ungetc guarantees to take back, so the
    // position saved at the start is restored.
    std::fseek(file, here, SEEK_SET);
    return false;
}

// Returns the bytes delivered after translation. Dropped CRs leave room in the buffer, so the loop
// reads on: for "a\r\nb" and a count of 3, the first pass yields "a\n" and the second adds "b".
uint32_t FileStream::Read(void* destination, uint32_t count) {
    if (!IsOpen()) {
        return 0;
    }
    char* out = static_cast<char*>(destination);
    uint32_t produced = 0;
    while (produced < count) {
        size_t read = std::fread(out + produced, 1, count - produced, file);
        if (read == 0) {
            break;
        }
        if (!textMode) {
            produced += uint32_t(read);
            continue;
        }
        // Drop every CR that a LF follows, compacting in place; a CR at the end of the chunk looks
        // at the next byte of the file.
        char* begin = out + produced;
        char* end = begin + read;
        char* write = begin;
        for (char* p = begin; p < end; ++p) {
            if (*p == '\r' && ((p + 1 < end && p[1] == '\n') || (p + 1 == end && TakeLineFeedAfterCr()))) {
                *write++ = '\n';
                // Skips the LF only when it lies in this chunk; at the chunk's end
                // TakeLineFeedAfterCr has already taken it from the file.
                p += (p + 1 < end) ? 1 : 0;
                continue;
            }
            *write++ = *p;
        }
        produced += uint32_t(write - begin);
    }
    return produced;
}

// Returns the source bytes consumed, not the bytes stored: in text mode "a\nb" returns 3 but puts
// 4 bytes in the file.
uint32_t FileStream::Write(const void* source, uint32_t count) {
    if (!IsOpen()) {
        return 0;
    }
    const char* in = static_cast<const char*>(source);
    if (!textMode) {
        return uint32_t(std::fwrite(in, 1, count, file));
    }
    uint32_t done = 0;
    while (done < count) {
        const void* newline = std::memchr(in + done, '\n', count - done);
        uint32_t run = newline ? uint32_t(static_cast<const char*>(newline) - (in + done)) : count - done;
        size_t written = std::fwrite(in + done, 1, run, file);
        done += uint32_t(written);
        if (written < run) {
            break;
        }
        if (newline) {
            if (std::fwrite("\r\n", 1, 2, file) < 2) {
                break;
            }
            ++done;
        }
    }
    return done;
}

// Returns the length without the line end. An empty line and the end of the file both give 0 and
// an empty string.
uint32_t FileStream::ReadLine(char* destination, uint32_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    destination[0] = 0;
    if (!IsOpen() || capacity < 2 || capacity > uint32_t(INT_MAX)) {
        return 0;
    }
    if (!std::fgets(destination, int(capacity), file)) {
        destination[0] = 0;
        return 0;
    }
    size_t length = std::strlen(destination);
    char* newline = static_cast<char*>(std::memchr(destination, '\n', length));
    if (newline) {
        *newline = 0;
        length = size_t(newline - destination);
        if (textMode && length > 0 && destination[length - 1] == '\r') {
            destination[--length] = 0;
        }
    } else if (textMode && length > 0 && destination[length - 1] == '\r' && TakeLineFeedAfterCr()) {
        // The buffer filled up with the CR of the line's end.
        destination[--length] = 0;
    } else if (length == capacity - 1) {
        // A line that exactly fills the buffer: its line end belongs to it, not to an empty line
        // that would end the reading.
        TakeLineEnd();
    }
    return uint32_t(length);
}

uint32_t FileStream::WriteLine(const char* text) { return WriteTextLine(text); }

// Returns 0 for success and 1 for failure. The position counts bytes as stored, so in text mode
// the CRs that Read drops count too.
uint32_t FileStream::Seek(uint32_t position) {
    if (!IsOpen()) {
        return 0;
    }
    return std::fseek(file, long(position), SEEK_SET) == 0 ? 0 : 1;
}

uint32_t FileStream::SeekEnd() {
    if (!IsOpen()) {
        return 0;
    }
    return std::fseek(file, 0, SEEK_END) == 0 ? 0 : 1;
}

uint32_t FileStream::Tell() {
    if (!IsOpen()) {
        return 0;
    }
    long position = std::ftell(file);
    return position < 0 ? 0 : (position > long(UINT32_MAX) ? UINT32_MAX : uint32_t(position));
}

// Measures by moving to the end, then restores the position so that reading can go on. Sizes
// beyond 32 bits are capped at UINT32_MAX.
uint32_t FileStream::Size() {
    if (!IsOpen()) {
        return 0;
    }
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    std::fseek(file, here < 0 ? 0 : here, SEEK_SET);
    return end < 0 ? 0 : (end > long(UINT32_MAX) ? UINT32_MAX : uint32_t(end));
}
