// A stream over a whole file held in memory: the form in which the data file system hands out data
// files. The buffer has a fixed size; writes stop at its end and never grow it.
#pragma once

#include <memory>

#include "core/DataStream.h"

class MemoryStream : public DataStream {
public:
    MemoryStream() = default;

    void Close() override;
    uint32_t Read(void* destination, uint32_t count) override;
    uint32_t Write(const void* source, uint32_t count) override;
    uint32_t ReadLine(char* destination, uint32_t capacity) override;
    uint32_t WriteLine(const char* text) override;
    uint32_t Seek(uint32_t position) override;
    uint32_t SeekEnd() override;
    uint32_t Tell() override;
    bool IsOpen() override { return buffer != nullptr; }
    uint32_t Size() override { return size; }

    // Replaces the contents by count bytes of undefined value (position 0) and returns the buffer;
    // null, with the stream closed, when the memory cannot be had.
    virtual uint8_t* SetSize(uint32_t count);
    // Replaces the contents by a copy of count bytes.
    virtual uint8_t* SetData(const void* source, uint32_t count);

    // Keeps only the first count bytes (a no-op when the stream holds no more).
    void Truncate(uint32_t count);
    // The contents, for parsers and filters that work on the whole buffer; null when closed.
    uint8_t* Data() { return buffer.get(); }
    const uint8_t* Data() const { return buffer.get(); }

private:
    uint32_t Remaining() const { return size - position; }

    std::unique_ptr<uint8_t[]> buffer;
    uint32_t position = 0;
    uint32_t size = 0;
};
