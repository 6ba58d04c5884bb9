/*
 * Builds block copying and line writing on each stream's own Read and Write, so they work between
 * any two kinds of stream.
 */
#include "core/DataStream.h"

#include <cstring>

namespace {

uint32_t Copy(DataStream& from, DataStream& to, uint32_t count) {
    if (!from.IsOpen() || !to.IsOpen()) {
        return 0;
    }
    unsigned char buffer[DataStream::CopyChunk];
    uint32_t copied = 0;
    while (copied < count) {
        // A count of 5000 is copied as 2048, 2048 and 904 bytes.
        uint32_t chunk = count - copied < DataStream::CopyChunk ? count - copied : DataStream::CopyChunk;
        uint32_t read = from.Read(buffer, chunk);
        if (read > 0 && to.Write(buffer, read) < read) {
            // Chunks written before the failure stay in the destination, although the answer is 0.
            return 0;
        }
        copied += read;
        if (read < DataStream::CopyChunk) {
            break;
        }
    }
    return copied;
}

} // namespace

uint32_t DataStream::CopyTo(DataStream& destination, uint32_t count) { return Copy(*this, destination, count); }

uint32_t DataStream::CopyFrom(DataStream& source, uint32_t count) { return Copy(source, *this, count); }

uint32_t DataStream::WriteTextLine(const char* text) {
    if (!IsOpen()) {
        return 0;
    }
    uint32_t length = uint32_t(std::strlen(text));
    uint32_t written = Write(text, length);
    // The newline is left out after a short write, so the count tells how much text was taken.
    if (written < length) {
        return written;
    }
    return written + Write("\n", 1);
}
