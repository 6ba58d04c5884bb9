/*
 * Lends out a byte vector through counted locks while a deferred reader may still need the old
 * contents. Lock and ExchangeBytes test the mark and, when it is held, pass the old bytes on
 * through LeaveToReader. Unlock and ExchangeBytes then draw new revision numbers.
 */
#include "render/GpuBuffer.h"

#include <atomic>

namespace {

uint32_t NextRevision() {
    static std::atomic<uint32_t> s_revision{0};
    return ++s_revision;
}

} // namespace

// contentRevision copies revision, so revision must stay declared before it.
GpuBuffer::GpuBuffer(uint32_t length, uint32_t usageFlags, MemoryPool memoryPool)
    : bytes(length), revision(NextRevision()), contentRevision(revision), usage(usageFlags), pool(memoryPool) {}

GpuBuffer::~GpuBuffer() {
    if (deferredMark.IsHeld()) {
        DeferredReadMark::KeepUntilRead(std::move(bytes));
    }
}

DeviceResult GpuBuffer::Lock(uint32_t offset, uint32_t size, void** bits, uint32_t flags) {
    // Testing offset first keeps the subtraction from wrapping: of 16 bytes, offset 12 passes with
    // size 4 and fails with size 5.
    if (bits == nullptr || offset > bytes.size() || (size != 0 && size > bytes.size() - offset)) {
        return ResultInvalidCall;
    }
    if ((flags & LockReadOnly) == 0 && deferredMark.IsHeld()) {
        // A discarding lock writes every byte again, so the new bytes need not start as a copy.
        LeaveToReader((flags & LockDiscard) != 0 ? DeferredReadMark::TakeRoom(bytes.size())
                                                 : std::vector<uint8_t>(bytes));
    }
    *bits = bytes.data() + offset;
    ++lockCount;
    writing = writing || (flags & LockReadOnly) == 0;
    return ResultOk;
}

DeviceResult GpuBuffer::Unlock() {
    if (lockCount == 0) {
        return ResultInvalidCall;
    }
    --lockCount;
    revision = NextRevision();
    // With a read-only lock nested in a writing one, both unlocks renew contentRevision, as
    // writing falls only at count 0.
    if (writing) {
        contentRevision = revision;
        writing = lockCount > 0;
    }
    return ResultOk;
}

bool GpuBuffer::ExchangeBytes(std::vector<uint8_t>& contents) {
    if (lockCount > 0 || contents.size() != bytes.size()) {
        return false;
    }
    if (deferredMark.IsHeld()) {
        std::vector<uint8_t> room = DeferredReadMark::TakeRoom(bytes.size());
        LeaveToReader(std::move(contents));
        contents = std::move(room);
    } else {
        bytes.swap(contents);
    }
    revision = NextRevision();
    contentRevision = revision;
    return true;
}

// The mark goes with the old bytes; left set, it would make the next writing lock hand over again.
void GpuBuffer::LeaveToReader(std::vector<uint8_t>&& next) {
    DeferredReadMark::KeepUntilRead(std::move(bytes));
    bytes = std::move(next);
    deferredMark.Clear();
}
