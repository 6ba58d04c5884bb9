// The in-memory document text.
#include "document/DocumentTextSink.h"

#include <cstring>

// The result counts the bytes taken, not those stored: "a\n" returns 2 but adds 3. A CR already
// before the newline is kept, giving two.
uint32_t DocumentTextSink::Write(const void* source, uint32_t count) {
    const char* bytes = static_cast<const char*>(source);
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            text += '\r';
        }
        text += bytes[i];
    }
    return count;
}

uint32_t DocumentTextSink::WriteLine(const char* line) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(line));
    Write(line, length);
    Write("\n", 1);
    return length + 1;
}
