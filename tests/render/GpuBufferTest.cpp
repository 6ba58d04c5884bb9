#include "render/GpuBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Stands for the software device, which draws a frame's work after the calls that handed it the bytes.
class KeepingReader : public DeferredReader {
public:
    KeepingReader() { DeferredReadMark::SetReader(this); }
    ~KeepingReader() {
        DeferredReadMark::ReadsFinished();
        DeferredReadMark::SetReader(nullptr);
    }
    void FinishReading() override {}
};

bool AllAre(const uint8_t* bytes, size_t count, uint8_t value) {
    return std::all_of(bytes, bytes + count, [value](uint8_t b) { return b == value; });
}

enum class Write { Lock, DiscardingLock, Exchange };

// Writes every byte of the buffer with the value the way the case says.
void WriteAll(GpuBuffer& buffer, Write how, uint8_t value, uint8_t before) {
    if (how == Write::Exchange) {
        std::vector<uint8_t> contents(buffer.GetLength(), value);
        ASSERT_TRUE(buffer.ExchangeBytes(contents));
        ASSERT_EQ(contents.size(), buffer.GetLength()) << "room of the same length comes back";
        // What comes back is the caller's to write again at once.
        std::fill(contents.begin(), contents.end(), uint8_t(0xEE));
        return;
    }
    void* bits = nullptr;
    ASSERT_TRUE(Succeeded(buffer.Lock(0, 0, &bits, how == Write::DiscardingLock ? LockDiscard : 0)));
    if (how == Write::Lock) {
        EXPECT_TRUE(AllAre(static_cast<uint8_t*>(bits), buffer.GetLength(), before))
            << "a lock that may read starts from the bytes of before";
    }
    std::memset(bits, value, buffer.GetLength());
    ASSERT_TRUE(Succeeded(buffer.Unlock()));
}

} // namespace

// A buffer written while the reader keeps its bytes goes on in new ones and leaves the kept ones as they
// were, however it is written; and again in the next round, with the room of the round before.
TEST(GpuBuffer, AWriteWhileTheReaderKeepsTheBytesLeavesThemToIt) {
    for (Write how : {Write::Lock, Write::DiscardingLock, Write::Exchange}) {
        SCOPED_TRACE(int(how));
        KeepingReader reader;
        GpuBuffer buffer(4096, 0, MemoryPool::SystemMemory);
        WriteAll(buffer, Write::Lock, 0x11, 0);
        for (uint8_t round = 0; round < 2; ++round) {
            const uint8_t old = uint8_t(0x11 + round);
            const uint8_t next = uint8_t(old + 1);
            buffer.MarkDeferredRead();
            const uint8_t* kept = buffer.GetData();
            const uint32_t revision = buffer.GetRevision();
            WriteAll(buffer, how, next, old);
            EXPECT_TRUE(AllAre(kept, 4096, old)) << "the reader's bytes changed, round " << int(round);
            EXPECT_NE(buffer.GetData(), kept);
            EXPECT_TRUE(AllAre(buffer.GetData(), 4096, next));
            EXPECT_NE(buffer.GetRevision(), revision);
            DeferredReadMark::ReadsFinished();
        }
    }
}

// Without a reader that keeps them, the bytes are written where they are, and an exchange hands the
// bytes of before back. An exchange of another length, or while the buffer is locked, changes nothing.
TEST(GpuBuffer, WritesWithoutAKeepingReaderStayInPlace) {
    GpuBuffer buffer(64, 0, MemoryPool::SystemMemory);
    WriteAll(buffer, Write::Lock, 0x33, 0);
    const uint8_t* bytes = buffer.GetData();
    WriteAll(buffer, Write::DiscardingLock, 0x44, 0x33);
    EXPECT_EQ(buffer.GetData(), bytes);

    std::vector<uint8_t> contents(64, 0x55);
    ASSERT_TRUE(buffer.ExchangeBytes(contents));
    EXPECT_TRUE(AllAre(buffer.GetData(), 64, 0x55));
    EXPECT_TRUE(AllAre(contents.data(), contents.size(), 0x44));
    std::fill(contents.begin(), contents.end(), uint8_t(0x77));
    EXPECT_TRUE(AllAre(buffer.GetData(), 64, 0x55));

    std::vector<uint8_t> shorter(63, 0x66);
    EXPECT_FALSE(buffer.ExchangeBytes(shorter));
    void* bits = nullptr;
    ASSERT_TRUE(Succeeded(buffer.Lock(0, 0, &bits)));
    EXPECT_FALSE(buffer.ExchangeBytes(contents));
    buffer.Unlock();
    EXPECT_TRUE(AllAre(buffer.GetData(), 64, 0x55));
    EXPECT_EQ(shorter.size(), 63u);
}

// What was read from the bytes holds while their content revision stays: only a lock that may write (when
// it ends) and an exchange change it, a lock that only reads does not.
TEST(GpuBuffer, OnlyWritesChangeTheContentRevision) {
    GpuBuffer buffer(64, 0, MemoryPool::SystemMemory);
    const uint32_t start = buffer.GetContentRevision();
    void* bits = nullptr;
    ASSERT_TRUE(Succeeded(buffer.Lock(0, 0, &bits, LockReadOnly)));
    ASSERT_TRUE(Succeeded(buffer.Unlock()));
    EXPECT_EQ(buffer.GetContentRevision(), start);
    // A read nested in a write: the write shows once the last lock ends.
    ASSERT_TRUE(Succeeded(buffer.Lock(0, 0, &bits)));
    ASSERT_TRUE(Succeeded(buffer.Lock(0, 0, &bits, LockReadOnly)));
    ASSERT_TRUE(Succeeded(buffer.Unlock()));
    ASSERT_TRUE(Succeeded(buffer.Unlock()));
    const uint32_t written = buffer.GetContentRevision();
    EXPECT_NE(written, start);
    ASSERT_TRUE(Succeeded(buffer.Lock(0, 0, &bits, LockReadOnly)));
    ASSERT_TRUE(Succeeded(buffer.Unlock()));
    EXPECT_EQ(buffer.GetContentRevision(), written);
    std::vector<uint8_t> contents(64, 0x12);
    ASSERT_TRUE(buffer.ExchangeBytes(contents));
    EXPECT_NE(buffer.GetContentRevision(), written);
}
