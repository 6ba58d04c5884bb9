// Reading done after the call that handed the bytes over: the software device keeps the addresses of
// texels and vertices it was given and draws with them when the frame ends. A texture or buffer that such a
// reader marked waits for the reader to finish before its bytes change or go away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class DeferredReader {
public:
    virtual void FinishReading() = 0;

protected:
    ~DeferredReader() = default;
};

// The mark of a texture or buffer whose bytes the reader keeps. A copy of a resource is not held by the
// reader, so a mark is not copied with it.
class DeferredReadMark {
public:
    DeferredReadMark() = default;
    DeferredReadMark(const DeferredReadMark&) {}
    DeferredReadMark& operator=(const DeferredReadMark&) { return *this; }

    // The program's one deferred reader (null for none); a reader that goes away sets null.
    static void SetReader(DeferredReader* reader);
    static DeferredReader* GetReader();
    // The reader has read everything it kept: no mark holds any more, and the bytes kept for it go.
    static void ReadsFinished();
    // Bytes the reader may still read, kept alive until it has: a buffer that changes while the reader
    // keeps its bytes hands them over here and goes on in a copy, so that the reader need not finish
    // first.
    static void KeepUntilRead(std::vector<std::uint8_t>&& bytes);
    // Room of size bytes for a buffer that goes on in new bytes and writes all of them: bytes the reader
    // has finished with since they were kept, when there are some of that size (their contents are
    // stale), else new ones. A buffer refilled in every frame so reuses the room of the frame before.
    static std::vector<std::uint8_t> TakeRoom(std::size_t size);

    // The reader keeps the bytes until it next finishes reading.
    void Mark() const;
    bool IsHeld() const;
    // The bytes are new ones the reader has never seen.
    void Clear() { round = 0; }
    // The bytes are about to change or go: the reader finishes first when it keeps them.
    void PrepareToChange() const;

private:
    mutable std::uint32_t round = 0; // the reader's reading round that holds the bytes; 0 for none
};
