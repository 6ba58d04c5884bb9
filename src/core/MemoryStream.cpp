/*
 * Serves reads and writes from one heap buffer through a single position. SetSize or SetData gives
 * the stream its contents and opens it, and Close frees them. The methods keep position at or
 * below size, which Remaining relies on, since its unsigned difference would wrap otherwise.
 */
#include "core/MemoryStream.h"

#include <cstring>
#include <new>

void MemoryStream::Close() {
    buffer.reset();
    position = 0;
    size = 0;
}

uint32_t MemoryStream::Read(void* destination, uint32_t count) {
    if (!IsOpen()) {
        return 0;
    }
    uint32_t n = count < Remaining() ? count : Remaining();
    if (n > 0) {
        std::memcpy(destination, buffer.get() + position, n);
    }
    position += n;
    return n;
}

uint32_t MemoryStream::Write(const void* source, uint32_t count) {
    if (!IsOpen()) {
        return 0;
    }
    uint32_t n = count < Remaining() ? count : Remaining();
    if (n > 0) {
        std::memcpy(buffer.get() + position, source, n);
    }
    position += n;
    return n;
}

uint32_t MemoryStream::ReadLine(char* destination, uint32_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    destination[0] = 0;
    if (!IsOpen() || position == size) {
        return 0;
    }
    const uint8_t* start = buffer.get() + position;
    uint32_t limit = capacity - 1 < Remaining() ? capacity - 1 : Remaining();
    const void* newline = std::memchr(start, '\n', limit);
    // Without a newline inside the limit the line is cut there: "ab\ncd" with capacity 3 yields
    // "ab", and the test below then moves past the newline to position 3. A CR stays in the text.
    uint32_t length = newline ? uint32_t(static_cast<const uint8_t*>(newline) - start) : limit;
    std::memcpy(destination, start, length);
    destination[length] = 0;
    position += length;
    // The newline that ends the line is taken with it, also when the line exactly fills the buffer.
    if (position < size && buffer[position] == '\n' && (newline || length == capacity - 1)) {
        ++position;
    }
    return length;
}

uint32_t MemoryStream::WriteLine(const char* text) { return WriteTextLine(text); }

uint32_t MemoryStream::Seek(uint32_t to) {
    if (!IsOpen()) {
        return 0;
    }
    // A target past the end is clamped, and the result is the new position.
    position = to < size ? to : size;
    return position;
}

uint32_t MemoryStream::SeekEnd() {
    if (!IsOpen()) {
        return 0;
    }
    position = size;
    return position;
}

uint32_t MemoryStream::Tell() { return IsOpen() ? position : 0; }

uint8_t* MemoryStream::SetSize(uint32_t count) {
    Close();
    // An empty file still gets one byte, because a null buffer means closed.
    buffer.reset(new (std::nothrow) uint8_t[count == 0 ? 1 : count]);
    size = buffer ? count : 0;
    return buffer.get();
}

uint8_t* MemoryStream::SetData(const void* source, uint32_t count) {
    // source must not point into the present buffer, which SetSize frees first.
    uint8_t* data = SetSize(count);
    if (data && count > 0) {
        std::memcpy(data, source, count);
    }
    return data;
}

void MemoryStream::Truncate(uint32_t count) {
    if (count < size) {
        size = count;
        position = position < size ? position : size;
    }
}
