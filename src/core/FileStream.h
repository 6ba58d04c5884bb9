// A stream over a file on disk. Modes are those of the C runtime ("rb", "rt", "wb", "wt", ...); in
// text mode ('t', or neither 't' nor 'b') lines end with CR LF on disk: writing turns each newline
// into CR LF, and reading drops the CR of every CR LF pair, so files written on any system read
// the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/DataStream.h"

class FileStream : public DataStream {
public:
    FileStream() = default;
    ~FileStream() override;

    void Close() override;
    uint32_t Read(void* destination, uint32_t count) override;
    uint32_t Write(const void* source, uint32_t count) override;
    uint32_t ReadLine(char* destination, uint32_t capacity) override;
    uint32_t WriteLine(const char* text) override;
    uint32_t Seek(uint32_t position) override;
    uint32_t SeekEnd() override;
    uint32_t Tell() override;
    bool IsOpen() override { return file != nullptr; }
    uint32_t Size() override;

    // Opens a program or host path (backslashes are separators); true when the file opened. A file opened
    // for reading only must be a regular file, and the open never waits (a named pipe would hold the
    // program until something wrote to it).
    virtual bool Open(const char* name, const char* mode);

    const std::string& GetName() const { return name; }
    // Why the last Open failed, as a sentence for the user; empty when the host gave no reason.
    const std::string& GetOpenFailure() const { return openFailure; }
    // The size of the file as the host reports it when it was opened, without the 4 GiB cap of Size.
    uint64_t GetOpenedSize() const { return openedSize; }

private:
    // After a read that ended on a CR in text mode: drops it when a LF follows.
    bool TakeLineFeedAfterCr();
    // Takes a line end (LF, or CR LF in text mode) when one comes next; else leaves the position.
    bool TakeLineEnd();

    std::FILE* file = nullptr;
    std::string name;
    std::string openFailure;
    uint64_t openedSize = 0;
    bool textMode = false;
    // The position in the file, kept here because asking the host costs a system call per line.
    uint64_t position = 0;
};
