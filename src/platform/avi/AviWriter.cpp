/*
 * Streams a movie to disk in one pass, patching in what is known only later. Create opens the file
 * and starts the first RIFF segment with a blank space for the header; WriteFrame and then
 * WriteAudio pass their data to WriteChunk, which appends it and remembers where it went. When the
 * next chunk and the indexes still owed would reach the segment limit, EndSegment writes those
 * indexes and sizes and BeginSegment starts another segment. Close ends the last segment and only
 * then builds the header, which depends on the totals and index positions gathered on the way. The
 * first failure sticks: its reason is kept and later writes are refused.
 */
#include "platform/avi/AviWriter.h"

#include "platform/decode/ImageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The first character lands in the lowest byte, so that U32 writes the four in reading order:
// "MJPG" becomes 0x47504A4D. The array length of 5 counts the literal's closing zero, so a code of
// another length does not compile.
constexpr uint32_t FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t AvifHasIndex = 0x10;
constexpr uint32_t AviifKeyframe = 0x10;
constexpr uint8_t IndexOfIndexes = 0;
constexpr uint8_t IndexOfChunks = 1;

// Sizes of the header chunks, without their 8-byte chunk headers.
constexpr uint32_t MainHeaderBytes = 56;
constexpr uint32_t StreamHeaderBytes = 56;
constexpr uint32_t BitmapHeaderBytes = 40;
constexpr uint32_t WaveHeaderBytes = 18;
// Both kinds of index, "indx" and "ix##", start with a header of this size; only their entries
// differ.
constexpr uint32_t IndexHeaderBytes = 24;
constexpr uint32_t SuperEntryBytes = 16;
constexpr uint32_t ChunkEntryBytes = 8;
constexpr uint32_t OldEntryBytes = 16;
constexpr uint32_t ExtendedHeaderBytes = 248;

// Little-endian fields appended to a byte buffer.
class Bytes {
public:
    void U8(uint8_t value) { data.push_back(value); }
    void U16(uint16_t value) {
        U8(uint8_t(value));
        U8(uint8_t(value >> 8));
    }
    void U32(uint32_t value) {
        U16(uint16_t(value));
        U16(uint16_t(value >> 16));
    }
    void U64(uint64_t value) {
        U32(uint32_t(value));
        U32(uint32_t(value >> 32));
    }
    void Zeros(size_t count) { data.insert(data.end(), count, 0); }
    // Starts a chunk (or a LIST when form is given) whose size is filled in by End.
    size_t Begin(uint32_t id, uint32_t form = 0) {
        U32(id);
        const size_t at = data.size();
        U32(0);
        if (form != 0) {
            U32(form);
        }
        // An offset rather than a pointer, because the buffer may move as it grows. It marks the
        // size field, which stands before the form, so a LIST's size includes its form.
        return at;
    }
    // Takes the offset that Begin returned; nested chunks are ended from the inside out. The size
    // leaves out the id and the size field itself. An odd chunk gets one zero byte after it that
    // its own size does not count, though the size of an enclosing LIST does.
    void End(size_t at) {
        const uint32_t size = uint32_t(data.size() - at - 4);
        for (int i = 0; i < 4; ++i) {
            data[at + i] = uint8_t(size >> (8 * i));
        }
        if (size % 2 != 0) {
            U8(0);
        }
    }
    std::vector<uint8_t> data;
};

uint32_t Padded(uint32_t size) { return size + (size & 1u); }

uint32_t SuperIndexBytes(int capacity) { return 8 + IndexHeaderBytes + SuperEntryBytes * uint32_t(capacity); }

// Zero for no entries, matching EndSegment, which writes no index for a stream without chunks in
// the segment. For 100 entries it is 8 + 24 + 800 = 832 bytes.
uint64_t StandardIndexBytes(size_t entries) {
    return entries == 0 ? 0 : 8 + IndexHeaderBytes + ChunkEntryBytes * uint64_t(entries);
}

} // namespace

std::unique_ptr<AviWriter> AviWriter::Create(const std::string& path, const AviVideoFormat& format, std::string& error,
                                             const AviLimits& limits) {
    if (format.width <= 0 || format.height <= 0 || format.width % 4 != 0 || format.framesPerSecond <= 0) {
        error = "a movie frame must be a positive size whose width is a multiple of 4, at a positive rate";
        return nullptr;
    }
    if (format.codec != AviFullFrames && format.codec != AviMotionJpeg) {
        error = "a movie is written in full frames or in Motion JPEG";
        return nullptr;
    }
    if (format.codec == AviMotionJpeg &&
        (format.quality < 1 || format.quality > 100 || format.width > MaxImageSide || format.height > MaxImageSide)) {
        error = "a Motion JPEG movie needs a quality of 1 to 100 and frames a JPEG picture can hold";
        return nullptr;
    }
    // Worked out in 64 bits because FrameBytes is only 32 bits wide: 40000 by 40000 pixels need
    // 4,800,000,000 bytes, which would wrap to 505,032,704 and pass the default limit. The index
    // and header space is not counted here; WriteChunk checks the exact fit.
    if (uint64_t(format.width) * 3u * uint64_t(format.height) >= limits.segmentBytes || limits.maxSegments < 1) {
        error = "a movie frame does not fit into one segment of the file";
        return nullptr;
    }
    // Without waiting: a named pipe would hold the program until something reads from it. A movie grows
    // as it is recorded, so it is written in place, but never through a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = errno == ELOOP ? path + " is a link; a movie is not written through one"
                               : std::string("cannot create ") + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    // The open can still succeed on something other than a regular file, such as a pipe that
    // already has a reader. The writer needs positioned writes to go back and fill in sizes, which
    // a pipe cannot do.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + " is not a file";
        return nullptr;
    }
    // From here the writer owns the descriptor, and its destructor closes it on the failure path
    // below too. The constructor is private, so make_unique cannot be used.
    std::unique_ptr<AviWriter> writer(new AviWriter(fd, format, limits));
    if (!writer->BeginSegment()) {
        error = writer->error;
        return nullptr;
    }
    return writer;
}

AviWriter::AviWriter(int file, const AviVideoFormat& format, const AviLimits& fileLimits)
    : fd(file), video(format), limits(fileLimits) {
    // "db" marks uncompressed frames, "dc" compressed ones.
    streams[0].chunkId = format.codec == AviFullFrames ? FourCC("00db") : FourCC("00dc");
    // Stream 0 is the video and stream 1 the sound throughout. The digits in the chunk ids are the
    // stream's place in the header, so BuildHeader has to list the video first.
    streams[1].chunkId = FourCC("01wb");
}

// A failure in this late Close goes unseen, so a caller that needs the outcome calls Close itself.
AviWriter::~AviWriter() { Close(); }

// Keeps the first reason only, since later failures tend to follow from it. Returns false so that
// callers can return its result directly.
bool AviWriter::Fail(std::string reason) {
    if (!failed) {
        failed = true;
        error = std::move(reason);
    }
    return false;
}

// Writes at a given place without moving position, which lets sizes and the header be filled in
// behind the end of the file. A short write continues with the rest, an interrupted one is
// repeated, and a write of no bytes is reported as a full disk rather than tried forever.
bool AviWriter::WriteAt(uint64_t offset, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, bytes, size, off_t(offset));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return Fail(std::string("cannot write the movie file: ") + std::strerror(done < 0 ? errno : ENOSPC));
        }
        bytes += done;
        size -= size_t(done);
        offset += uint64_t(done);
    }
    return true;
}

bool AviWriter::Append(const void* data, size_t size) {
    // position moves only after the whole block is written; the index offsets are taken from it.
    if (!WriteAt(position, data, size)) {
        return false;
    }
    position += size;
    return true;
}

// The header (the "hdrl" LIST and the JUNK after it) is written last, when the counts and the indexes
// are known; room for it is kept at the start of the file, enough for both streams.
uint32_t AviWriter::HeaderReserve() const {
    // These sums must match what BuildHeader emits, byte for byte. If the header outgrew them,
    // Close would write over the first "movi" list. With the default 1024 segments the result is
    // 64 + 16540 + 16518 + 268 + 12 = 33402 bytes, so the first "movi" LIST starts at 33414, after
    // the 12 bytes of the RIFF header.
    const uint32_t mainHeader = 8 + MainHeaderBytes;
    const uint32_t videoList = 12 + 8 + StreamHeaderBytes + 8 + BitmapHeaderBytes + SuperIndexBytes(limits.maxSegments);
    const uint32_t audioList =
        12 + 8 + StreamHeaderBytes + 8 + Padded(WaveHeaderBytes) + SuperIndexBytes(limits.maxSegments);
    const uint32_t extended = 12 + 8 + ExtendedHeaderBytes;
    return 12 + mainHeader + videoList + audioList + extended;
}

bool AviWriter::BeginSegment() {
    if (segmentCount >= limits.maxSegments) {
        return Fail("the movie is too long for its file");
    }
    segmentStart = position;
    Bytes head;
    head.U32(FourCC("RIFF"));
    // This size and that of the "movi" LIST below stay zero until EndSegment fills them in.
    head.U32(0);
    head.U32(segmentCount == 0 ? FourCC("AVI ") : FourCC("AVIX"));
    if (segmentCount == 0) {
        // Until Close writes the header, the room reads as one JUNK chunk.
        const uint32_t reserve = HeaderReserve();
        head.U32(FourCC("JUNK"));
        head.U32(reserve - 8);
        head.Zeros(reserve - 8);
    }
    moviStart = segmentStart + head.data.size();
    head.U32(FourCC("LIST"));
    head.U32(0);
    head.U32(FourCC("movi"));
    ++segmentCount;
    return Append(head.data.data(), head.data.size());
}

// The bytes EndSegment would add if one more chunk were written to extraStream. In the first
// segment, with 9 frames pending, no sound and a tenth frame to come, that is 32 + 80 for "ix00"
// and 8 + 160 for "idx1", 280 in all.
uint64_t AviWriter::PendingIndexBytes(int extraStream) const {
    uint64_t bytes = 0;
    for (int s = 0; s < 2; ++s) {
        bytes += StandardIndexBytes(streams[s].pending.size() + (s == extraStream ? 1 : 0));
    }
    if (segmentCount == 1) {
        bytes += 8 + OldEntryBytes * uint64_t(oldIndex.size() + 1);
    }
    return bytes;
}

// The order matters: the standard indexes belong inside "movi", so they are appended before its
// size is taken, while "idx1" follows the list and counts only towards the RIFF size.
bool AviWriter::EndSegment() {
    for (int s = 0; s < 2; ++s) {
        Stream& stream = streams[s];
        if (stream.pending.empty()) {
            continue;
        }
        Bytes index;
        const size_t at = index.Begin(s == 0 ? FourCC("ix00") : FourCC("ix01"));
        // The entry size in 4-byte units: an offset and a size, 8 bytes.
        index.U16(2);
        index.U8(0);
        index.U8(IndexOfChunks);
        index.U32(uint32_t(stream.pending.size()));
        index.U32(stream.chunkId);
        // The base that the 32-bit entry offsets are added to. Taking the segment's start keeps
        // them small however far into the file the segment lies.
        index.U64(segmentStart);
        index.U32(0);
        for (const IndexEntry& entry : stream.pending) {
            index.U32(uint32_t(entry.offset - segmentStart));
            index.U32(entry.size); // every chunk is a key frame: the top bit stays clear
        }
        index.End(at);
        // Recorded before the append, while position is still where the index chunk will start.
        // Each entry here becomes one entry of the stream's super index.
        stream.segments.push_back({position, uint32_t(index.data.size()), stream.pendingDuration});
        if (!Append(index.data.data(), index.data.size())) {
            return false;
        }
        stream.pending.clear();
        stream.pendingDuration = 0;
    }
    const uint32_t moviSize = uint32_t(position - moviStart - 8);
    if (!WriteAt(moviStart + 4, &moviSize, 4)) {
        return false;
    }
    if (segmentCount == 1) {
        framesInFirstSegment = 0;
        Bytes old;
        const size_t at = old.Begin(FourCC("idx1"));
        for (const OldIndexEntry& entry : oldIndex) {
            old.U32(entry.chunkId);
            old.U32(AviifKeyframe);
            old.U32(entry.offset);
            old.U32(entry.size);
            if (entry.chunkId == streams[0].chunkId) {
                ++framesInFirstSegment;
            }
        }
        old.End(at);
        if (!Append(old.data.data(), old.data.size())) {
            return false;
        }
    }
    const uint32_t riffSize = uint32_t(position - segmentStart - 8);
    return WriteAt(segmentStart + 4, &riffSize, 4);
}

bool AviWriter::WriteChunk(int streamIndex, std::span<const uint8_t> data, uint32_t duration) {
    const uint32_t size = uint32_t(data.size());
    // A lambda because it is evaluated twice: position, segmentStart and the pending lists have
    // all changed once a new segment has begun.
    auto projected = [&] { return position - segmentStart + 8 + Padded(size) + PendingIndexBytes(streamIndex); };
    if (projected() >= limits.segmentBytes) {
        if (!EndSegment() || !BeginSegment()) {
            return false;
        }
        // A fresh segment is the most room there is, so a chunk that still does not fit cannot be
        // written at all.
        if (projected() >= limits.segmentBytes) {
            return Fail("a chunk of the movie does not fit into one segment of the file");
        }
    }
    Stream& stream = streams[streamIndex];
    const uint64_t chunkAt = position;
    Bytes head;
    head.U32(stream.chunkId);
    head.U32(size);
    if (!Append(head.data.data(), head.data.size()) || !Append(data.data(), data.size())) {
        return false;
    }
    if (size % 2 != 0) {
        const uint8_t pad = 0;
        if (!Append(&pad, 1)) {
            return false;
        }
    }
    // The two indexes count differently: this one points at the data, 8 bytes past the chunk's
    // header, while "idx1" points at the header, measured from the "movi" code. The first chunk of
    // the file therefore has the "idx1" offset 4.
    stream.pending.push_back({chunkAt + 8, size});
    stream.pendingDuration += duration;
    stream.length += duration;
    stream.largestChunk = std::max(stream.largestChunk, size);
    if (segmentCount == 1) {
        oldIndex.push_back({stream.chunkId, uint32_t(chunkAt - (moviStart + 8)), size});
    }
    return true;
}

bool AviWriter::WriteFrame(std::span<const uint8_t> frame) {
    if (failed || closed) {
        return false;
    }
    if (hasAudio) {
        return Fail("a movie frame was written after the sound track");
    }
    if (frame.size() != video.FrameBytes()) {
        return Fail("a movie frame is not of the movie's size");
    }
    if (video.codec == AviMotionJpeg) {
        std::string reason;
        if (!EncodeJpeg(frame, video.width, video.height, JpegRows::BottomFirst, video.quality, compressed, reason)) {
            return Fail(reason);
        }
        // The span now refers to the member buffer, which stays unchanged until the next frame is
        // compressed.
        frame = compressed;
    }
    if (!WriteChunk(0, frame, 1)) {
        return false;
    }
    ++framesWritten;
    return true;
}

bool AviWriter::WriteAudio(const AviAudioFormat& format, std::span<const uint8_t> samples) {
    if (failed || closed) {
        return false;
    }
    if (hasAudio) {
        return Fail("the movie's sound track was written twice");
    }
    if (format.channels < 1 || format.channels > 2 || (format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
        format.samplesPerSecond <= 0) {
        return Fail("the sound track is not 8- or 16-bit PCM in one or two channels");
    }
    const size_t block = size_t(format.BlockAlign());
    // Drops an incomplete sample frame at the end: with 16-bit stereo a block is 4 bytes, so 10
    // bytes are cut to 8.
    const size_t whole = samples.size() / block * block;
    if (whole == 0) {
        return true; // no sound, no sound stream
    }
    audio = format;
    hasAudio = true;
    // One second of sound per chunk, the last one shorter. For 16-bit stereo at 44100 Hz a second
    // is 176400 bytes, so 400000 bytes become chunks of 176400, 176400 and 47200, lasting 44100,
    // 44100 and 11800 sample frames.
    const size_t second = block * size_t(format.samplesPerSecond);
    for (size_t at = 0; at < whole; at += second) {
        const size_t count = std::min(second, whole - at);
        if (!WriteChunk(1, samples.subspan(at, count), uint32_t(count / block))) {
            return false;
        }
    }
    return true;
}

// Needs the last EndSegment to have run, as that fills the segment lists and framesInFirstSegment.
// The result is exactly HeaderReserve() bytes: with sound the lists fill it, and without sound a
// JUNK chunk takes the place of the audio list.
std::vector<uint8_t> AviWriter::BuildHeader() const {
    const int streamCount = hasAudio ? 2 : 1;
    const uint32_t frameBytes = video.FrameBytes();
    const uint32_t audioBytesPerSecond = hasAudio ? uint32_t(audio.BlockAlign() * audio.samplesPerSecond) : 0;
    Bytes h;
    const size_t list = h.Begin(FourCC("LIST"), FourCC("hdrl"));

    const size_t main = h.Begin(FourCC("avih"));
    // Microseconds per frame, rounded down: 40000 at 25 frames per second, 33333 at 30. The exact
    // rate is in the stream header.
    h.U32(uint32_t(1000000 / video.framesPerSecond));
    h.U32(streams[0].largestChunk * uint32_t(video.framesPerSecond) + audioBytesPerSecond);
    h.U32(0);
    h.U32(AvifHasIndex);
    // Only the first segment's frames, those that "idx1" covers; the whole movie's count goes into
    // "dmlh" below.
    h.U32(framesInFirstSegment);
    h.U32(0);
    h.U32(uint32_t(streamCount));
    h.U32(std::max(streams[0].largestChunk, streams[1].largestChunk) + 8);
    h.U32(uint32_t(video.width));
    h.U32(uint32_t(video.height));
    h.Zeros(16);
    h.End(main);

    auto streamHeader = [&](uint32_t type, uint32_t handler, uint32_t scale, uint32_t rate, const Stream& stream,
                            uint32_t sampleSize) {
        const size_t at = h.Begin(FourCC("strh"));
        h.U32(type);
        h.U32(handler); // the codec, 0 for none
        h.U32(0);
        h.U16(0);
        h.U16(0);
        h.U32(0);
        // Rate divided by scale gives units per second: 25 / 1 for video, and for 16-bit stereo
        // sound 176400 / 4 = 44100 sample frames.
        h.U32(scale);
        h.U32(rate);
        h.U32(0);
        h.U32(uint32_t(stream.length));
        h.U32(stream.largestChunk);
        h.U32(0xFFFFFFFFu); // default quality
        h.U32(sampleSize);
        h.U16(0);
        h.U16(0);
        h.U16(uint16_t(type == FourCC("vids") ? video.width : 0));
        h.U16(uint16_t(type == FourCC("vids") ? video.height : 0));
        h.End(at);
    };
    auto superIndex = [&](const Stream& stream) {
        const size_t at = h.Begin(FourCC("indx"));
        h.U16(4);
        h.U8(0);
        h.U8(IndexOfIndexes);
        h.U32(uint32_t(stream.segments.size()));
        h.U32(stream.chunkId);
        h.Zeros(12);
        for (const SegmentIndex& segment : stream.segments) {
            h.U64(segment.offset);
            h.U32(segment.size);
            h.U32(segment.duration);
        }
        // Unused entries are zeroed so that the chunk keeps the size HeaderReserve assumed. The
        // difference cannot go below zero: a stream gains at most one entry per segment, and
        // BeginSegment stops at maxSegments.
        h.Zeros(SuperEntryBytes * (size_t(limits.maxSegments) - stream.segments.size()));
        h.End(at);
    };

    const size_t videoList = h.Begin(FourCC("LIST"), FourCC("strl"));
    streamHeader(FourCC("vids"), video.codec, 1, uint32_t(video.framesPerSecond), streams[0], 0);
    const size_t bitmap = h.Begin(FourCC("strf"));
    h.U32(BitmapHeaderBytes);
    h.U32(uint32_t(video.width));
    h.U32(uint32_t(video.height)); // positive: bottom row first
    h.U16(1);
    h.U16(24);
    h.U32(video.codec); // 0: uncompressed
    h.U32(frameBytes);  // the decoded picture's size
    h.Zeros(16);
    h.End(bitmap);
    superIndex(streams[0]);
    h.End(videoList);

    if (hasAudio) {
        const uint32_t block = uint32_t(audio.BlockAlign());
        const size_t audioList = h.Begin(FourCC("LIST"), FourCC("strl"));
        streamHeader(FourCC("auds"), 0, block, block * uint32_t(audio.samplesPerSecond), streams[1], block);
        const size_t wave = h.Begin(FourCC("strf"));
        h.U16(1); // PCM
        h.U16(uint16_t(audio.channels));
        h.U32(uint32_t(audio.samplesPerSecond));
        h.U32(audioBytesPerSecond);
        h.U16(uint16_t(block));
        h.U16(uint16_t(audio.bitsPerSample));
        h.U16(0);
        h.End(wave);
        superIndex(streams[1]);
        h.End(audioList);
    }

    const size_t extendedList = h.Begin(FourCC("LIST"), FourCC("odml"));
    const size_t extended = h.Begin(FourCC("dmlh"));
    h.U32(uint32_t(streams[0].length));
    h.Zeros(ExtendedHeaderBytes - 4);
    h.End(extended);
    h.End(extendedList);
    h.End(list);

    const uint32_t reserve = HeaderReserve();
    if (h.data.size() < reserve) {
        const size_t junk = h.Begin(FourCC("JUNK"));
        // Begin has already added the 8-byte chunk header, so this fills exactly what is left.
        h.Zeros(reserve - h.data.size());
        h.End(junk);
    }
    // A member of a local object is not moved from on return by itself; without the move the
    // buffer would be copied.
    return std::move(h.data);
}

bool AviWriter::Close() {
    if (closed) {
        return !failed;
    }
    // Set before the work, so a second call, such as the destructor's, only reports the outcome
    // and does not close the descriptor again.
    closed = true;
    if (!failed && EndSegment()) {
        const std::vector<uint8_t> header = BuildHeader();
        // Goes right after "RIFF", its size and "AVI ", replacing the JUNK chunk from
        // BeginSegment.
        WriteAt(12, header.data(), header.size());
    }
    // Runs after a failure too, so that the descriptor is released. Some file systems report a
    // failed write only here, so an error counts as a failure of the movie.
    if (::close(fd) != 0 && !failed) {
        Fail(std::string("cannot close the movie file: ") + std::strerror(errno));
    }
    fd = -1;
    return !failed;
}

} // namespace Platform
