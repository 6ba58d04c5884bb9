// A write-only stream that collects a document's text in memory in the form the file holds (each
// newline written as CR LF), so that the whole file can be written and checked in one step.
#pragma once

#include "core/DataStream.h"

#include <string>

class DocumentTextSink : public DataStream {
public:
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
    uint32_t WriteLine(const char* text) override;
    uint32_t Seek(uint32_t position) override {
        (void)position;
        return Tell();
    }
    uint32_t SeekEnd() override { return Tell(); }
    uint32_t Tell() override { return static_cast<uint32_t>(text.size()); }
    bool IsOpen() override { return true; }
    uint32_t Size() override { return Tell(); }

    const std::string& GetText() const { return text; }

private:
    std::string text;
};
