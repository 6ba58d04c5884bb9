// A write-only stream that collects what is written in memory, so that a whole file can be made first
// and then written and checked in one step. A text sink writes each newline as CR LF, the line end of
// the program's text files.
#pragma once

#include "core/DataStream.h"

#include <string>

class ByteSink : public DataStream {
public:
    enum class LineEnds { AsWritten, CrLf };
    explicit ByteSink(LineEnds ends = LineEnds::AsWritten) : lineEnds(ends) {}

    uint32_t Read(void* destination, uint32_t count) override {
        (void)destination;
        (void)count;
        return 0;
    }
    uint32_t Write(const void* source, uint32_t count) override;
    uint32_t ReadLine(char* destination, uint32_t capacity) override {
        (void)destination;
        (void)capacity;
        return 0;
    }
    uint32_t WriteLine(const char* line) override;
    uint32_t Seek(uint32_t position) override {
        (void)position;
        return Tell();
    }
    uint32_t SeekEnd() override { return Tell(); }
    uint32_t Tell() override { return static_cast<uint32_t>(bytes.size()); }
    bool IsOpen() override { return true; }
    uint32_t Size() override { return Tell(); }

    const std::string& GetText() const { return bytes; }

private:
    LineEnds lineEnds;
    std::string bytes;
};
