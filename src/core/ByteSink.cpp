// The in-memory file.
#include "core/ByteSink.h"

#include <cstring>

// Returns the source bytes taken, not the bytes stored: with CrLf, writing "a\nb" returns 3 while
// Tell grows by 4.
uint32_t ByteSink::Write(const void* source, uint32_t count) {
    const char* data = static_cast<const char*>(source);
    if (lineEnds == LineEnds::AsWritten) {
        bytes.append(data, count);
        return count;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (data[i] == '\n') {
            bytes += '\r';
        }
        bytes += data[i];
    }
    return count;
}

uint32_t ByteSink::WriteLine(const char* line) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(line));
    Write(line, length);
    Write("\n", 1);
    // The newline counts as one even where it is stored as CR LF.
    return length + 1;
}
