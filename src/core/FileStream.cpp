/*
 * Wraps a C stdio stream and keeps its own count of the disk bytes passed, which reads, writes and
 * seeks must keep in step with the host's place. Open settles the mode and resets the count; Read,
 * Write and ReadLine then translate line ends over a host stream opened in binary. Two helpers
 * look past a CR for its LF when a buffer ends between them.
 */
#include "core/FileStream.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/system/FileSystem.h"

FileStream::~FileStream() { Close(); }

void FileStream::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

bool FileStream::Open(const char* fileName, const char* mode) {
    name = fileName ? fileName : "";
    Close();
    if (!fileName || !mode) {
        return false;
    }
    // The host makes no difference between text and binary; the stream translates text itself.
    std::string hostMode;
    bool binary = false;
    // Strips 'b' and 't' and keeps the rest in order, then one 'b' is appended: "rt" becomes "rb"
    // and "w+t" becomes "w+b".
    for (const char* m = mode; *m; ++m) {
        if (*m == 'b') {
            binary = true;
        } else if (*m != 't') {
            hostMode += *m;
        }
    }
    textMode = !binary;
    hostMode += 'b';
    openFailure.clear();
    openedSize = 0;
    position = 0;
    // Only a plain read goes through OpenRegularFile; "r+" and the writing modes use fopen below
    // and leave openedSize at 0.
    if (hostMode == "rb") {
        int64_t size = 0;
        const int fd = Platform::OpenRegularFile(name, &size, &openFailure);
        if (fd < 0) {
            return false;
        }
        file = fdopen(fd, "rb");
        if (file == nullptr) {
            // errno is read before CloseFile can change it. A failed fdopen leaves the descriptor
            // with the caller, so it is closed here.
            openFailure = std::string(std::strerror(errno)) + ".";
            Platform::CloseFile(fd);
            return false;
        }
        openedSize = uint64_t(size);
        return true;
    }
    file = std::fopen(Platform::HostPath(name).c_str(), hostMode.c_str());
    if (file == nullptr) {
        openFailure = std::string(std::strerror(errno)) + ".";
    }
    // Appending starts at the end of the file, so the count starts there too instead of at 0.
    if (file && hostMode[0] == 'a') {
        std::fseek(file, 0, SEEK_END);
        long end = std::ftell(file);
        position = end < 0 ? 0 : uint64_t(end);
    }
    return file != nullptr;
}

bool FileStream::TakeLineFeedAfterCr() {
    int next = std::getc(file);
    if (next == '\n') {
        ++position;
        return true;
    }
    // One byte of push-back is all that stdio guarantees, and this uses it; position stays just
    // after the CR.
    if (next != EOF) {
        std::ungetc(next, file);
    }
    return false;
}

bool FileStream::TakeLineEnd() {
    int next = std::getc(file);
    if (next == '\n') {
        ++position;
        return true;
    }
    if (next == '\r' && textMode) {
        ++position;
        if (TakeLineFeedAfterCr()) {
            return true;
        }
        // Steps back onto the CR, so that the seek restores the place before both bytes and drops
        // the pushed-back one.
        --position;
        // Two bytes to give back: go to the position instead.
        std::fseek(file, long(position), SEEK_SET);
        return false;
    }
    if (next != EOF) {
        std::ungetc(next, file);
    }
    return false;
}

uint32_t FileStream::Read(void* destination, uint32_t count) {
    if (!IsOpen()) {
        return 0;
    }
    char* out = static_cast<char*>(destination);
    uint32_t produced = 0;
    while (produced < count) {
        // Compacting shortens a chunk, so the loop reads again to fill the gap: for a count of 4,
        // "a\r\nb" gives 3 bytes and the next pass asks for 1 more.
        size_t read = std::fread(out + produced, 1, count - produced, file);
        if (read == 0) {
            break;
        }
        position += read;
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
                // Skips the LF inside the chunk; at the chunk's end TakeLineFeedAfterCr has
                // already taken it from the file.
                p += (p + 1 < end) ? 1 : 0;
                continue;
            }
            *write++ = *p;
        }
        produced += uint32_t(write - begin);
    }
    return produced;
}

uint32_t FileStream::Write(const void* source, uint32_t count) {
    if (!IsOpen()) {
        return 0;
    }
    const char* in = static_cast<const char*>(source);
    if (!textMode) {
        size_t written = std::fwrite(in, 1, count, file);
        position += written;
        return uint32_t(written);
    }
    // done counts source bytes and position disk bytes: writing "a\nb" returns 3 and moves
    // position by 4. A run of 0, for a newline that comes first, passes as a complete write.
    uint32_t done = 0;
    while (done < count) {
        const void* newline = std::memchr(in + done, '\n', count - done);
        uint32_t run = newline ? uint32_t(static_cast<const char*>(newline) - (in + done)) : count - done;
        size_t written = std::fwrite(in + done, 1, run, file);
        done += uint32_t(written);
        position += written;
        if (written < run) {
            break;
        }
        if (newline) {
            size_t ended = std::fwrite("\r\n", 1, 2, file);
            position += ended;
            if (ended < 2) {
                break;
            }
            ++done;
        }
    }
    return done;
}

uint32_t FileStream::ReadLine(char* destination, uint32_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    destination[0] = 0;
    if (!IsOpen() || capacity < 2 || capacity > uint32_t(INT_MAX)) {
        return 0;
    }
    // Up to and including a newline, at most capacity - 1 bytes (as fgets reads, but counting
    // every byte, zero bytes included).
    size_t length = 0;
    int c = 0;
    while (length + 1 < capacity && (c = getc_unlocked(file)) != EOF) {
        destination[length++] = char(c);
        if (c == '\n') {
            break;
        }
    }
    destination[length] = 0;
    // Added before the line end is stripped: "ab\r\n" returns 2 in text mode but moves position by
    // 4. An empty line returns 0 just as the end of the file does.
    position += length;
    if (length == 0) {
        return 0;
    }
    if (destination[length - 1] == '\n') {
        destination[--length] = 0;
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

// The result is a status, not a position: 1 stands for a failed fseek, which leaves position as it
// was.
uint32_t FileStream::Seek(uint32_t to) {
    if (!IsOpen()) {
        return 0;
    }
    if (std::fseek(file, long(to), SEEK_SET) != 0) {
        return 1;
    }
    position = to;
    return 0;
}

uint32_t FileStream::SeekEnd() {
    if (!IsOpen()) {
        return 0;
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return 1;
    }
    long end = std::ftell(file);
    position = end < 0 ? 0 : uint64_t(end);
    return 0;
}

uint32_t FileStream::Tell() {
    if (!IsOpen()) {
        return 0;
    }
    return position > UINT32_MAX ? UINT32_MAX : uint32_t(position);
}

uint32_t FileStream::Size() {
    if (!IsOpen()) {
        return 0;
    }
    // The end is found by moving there, so the stream must be put back at position before the next
    // transfer. The seek also writes out buffered output, which the size then includes.
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    std::fseek(file, long(position), SEEK_SET);
    return end < 0 ? 0 : (end > long(UINT32_MAX) ? UINT32_MAX : uint32_t(end));
}
