// The thread list of a minidump as the format lays it out, for tests that check what a crash dump holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A thread of a minidump's thread list: its id, its stack as the dump holds it, and two of its registers.
struct DumpedThread {
    uint32_t id = 0;
    uint64_t stackStart = 0;
    std::string stack;
    uint64_t rsp = 0;
    uint64_t rip = 0;
};

template <typename T> T DumpField(const std::string& bytes, size_t at) {
    T value{};
    if (at + sizeof value <= bytes.size()) {
        std::memcpy(&value, bytes.data() + at, sizeof value);
    }
    return value;
}

// The thread list and the faulting thread's id (the exception stream's), read as the format lays them out.
inline std::vector<DumpedThread> ReadDumpThreads(const std::string& dump, uint32_t& faultingId) {
    std::vector<DumpedThread> threads;
    const uint32_t streams = DumpField<uint32_t>(dump, 8);
    const uint32_t directory = DumpField<uint32_t>(dump, 12);
    for (uint32_t i = 0; i < streams; ++i) {
        const size_t entry = directory + i * 12;
        const uint32_t type = DumpField<uint32_t>(dump, entry);
        const uint32_t rva = DumpField<uint32_t>(dump, entry + 8);
        if (type == 6) {
            faultingId = DumpField<uint32_t>(dump, rva);
        }
        if (type != 3) {
            continue;
        }
        const uint32_t count = DumpField<uint32_t>(dump, rva);
        for (uint32_t n = 0; n < count; ++n) {
            const size_t record = rva + 4 + n * 48;
            DumpedThread thread;
            thread.id = DumpField<uint32_t>(dump, record);
            thread.stackStart = DumpField<uint64_t>(dump, record + 24);
            const uint32_t stackSize = DumpField<uint32_t>(dump, record + 32);
            const uint32_t stackRva = DumpField<uint32_t>(dump, record + 36);
            const uint32_t contextRva = DumpField<uint32_t>(dump, record + 44);
            thread.stack = dump.substr(std::min<size_t>(stackRva, dump.size()), stackSize);
            thread.rsp = DumpField<uint64_t>(dump, contextRva + 152);
            thread.rip = DumpField<uint64_t>(dump, contextRva + 248);
            threads.push_back(thread);
        }
    }
    return threads;
}
