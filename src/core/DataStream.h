// The byte stream that every file the program reads or writes passes through: read, write, lines,
// seek and size over a file (FileStream) or a whole file held in memory (MemoryStream). Positions,
// sizes and counts are unsigned 32-bit byte counts. On a stream that is not open every operation
// does nothing and answers 0 (an empty line for ReadLine).
#pragma once

#include <cstdint>

class DataStream {
public:
    virtual ~DataStream() = default;

    virtual void Close() {}
    // Returns the bytes actually read or written.
    virtual uint32_t Read(void* destination, uint32_t count) = 0;
    virtual uint32_t Write(const void* source, uint32_t count) = 0;
    // Reads one line without its newline into the destination (at most capacity - 1 characters,
    // terminated) and returns its length; an empty line and the end of the data both give 0. A line
    // longer than the buffer comes in pieces.
    virtual uint32_t ReadLine(char* destination, uint32_t capacity) = 0;
    // Writes the text and a newline; returns the bytes of the text and newline that were taken.
    virtual uint32_t WriteLine(const char* text) = 0;
    // A file stream answers 0 on success; a memory stream answers the new position.
    virtual uint32_t Seek(uint32_t position) = 0;
    virtual uint32_t SeekEnd() = 0;
    virtual uint32_t Tell() = 0;
    virtual bool IsOpen() = 0;
    virtual uint32_t Size() = 0;

    // Copy count bytes through a small buffer from this stream to another, or from another into
    // this one. A short read ends the copy (the end of the source); a short write fails the whole
    // copy with 0. Returns the bytes copied.
    virtual uint32_t CopyTo(DataStream& destination, uint32_t count);
    virtual uint32_t CopyFrom(DataStream& source, uint32_t count);

    static constexpr uint32_t CopyChunk = 2048;

protected:
    DataStream() = default;
    // WriteLine through Write: the text, then a newline unless the text fell short.
    uint32_t WriteTextLine(const char* text);
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;
};
