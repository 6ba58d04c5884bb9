// Writing movie files: RIFF AVI files of 24-bit frames at a fixed rate, kept whole (uncompressed,
// bottom row first) or each compressed as a JPEG picture (Motion JPEG), with an optional PCM sound track
// written after the video.
//
// The file follows the OpenDML AVI 2.0 layout, so that movies may grow past the 1 GB a plain AVI file
// can hold: the data is split into RIFF segments ("AVI " first, then "AVIX"), each kept under a size
// limit, each with a standard index per stream ("ix00", "ix01") that the super indexes in the header
// ("indx") point to. The first segment also carries an "idx1" index of its own chunks for readers that
// know only AVI 1.0.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Platform {

// The video codecs a movie is written with, as the FOURCC the file names them by.
constexpr uint32_t AviFullFrames = 0;
constexpr uint32_t AviMotionJpeg = 0x47504A4D; // "MJPG"
// The JPEG quality of Motion JPEG frames (1 to 100) unless another is chosen.
constexpr int AviDefaultQuality = 75;

struct AviVideoFormat {
    int width = 0;  // pixels, a multiple of 4 so that a row of 3-byte pixels needs no padding
    int height = 0; // pixels
    int framesPerSecond = 25;
    uint32_t codec = AviFullFrames;  // AviFullFrames or AviMotionJpeg
    int quality = AviDefaultQuality; // of Motion JPEG frames

    // The bytes of one frame as it is handed to the writer.
    uint32_t FrameBytes() const { return uint32_t(width) * 3u * uint32_t(height); }
};

// PCM sound as it is kept in a wave header: the sound track's stream format.
struct AviAudioFormat {
    int channels = 0;
    int samplesPerSecond = 0;
    int bitsPerSample = 0;

    int BlockAlign() const { return channels * bitsPerSample / 8; }
};

struct AviLimits {
    // Each RIFF segment, its indexes included, stays below this many bytes.
    uint64_t segmentBytes = 1000u * 1000u * 1000u;
    // Room kept in the header for this many segments per stream.
    int maxSegments = 1024;
};

class AviWriter {
public:
    // Creates (or truncates) the file at the host path; null with the reason in error when the format is
    // unusable or the file cannot be made.
    static std::unique_ptr<AviWriter> Create(const std::string& path, const AviVideoFormat& format, std::string& error,
                                             const AviLimits& limits = {});
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Appends one key frame of FrameBytes() bytes: rows of blue, green, red bytes, bottom row first,
    // compressed first when the format says so. False once anything failed; the reason is in GetError()
    // and nothing more is written.
    bool WriteFrame(std::span<const uint8_t> frame);

    // Adds the sound track after the last frame, in chunks of one second. No sound stream is made for
    // empty samples. Called at most once; no frames may follow.
    bool WriteAudio(const AviAudioFormat& format, std::span<const uint8_t> samples);

    // Writes the indexes and the headers and closes the file; false when any step failed. Called by the
    // destructor when not called before.
    bool Close();

    int GetFramesWritten() const { return framesWritten; }
    bool HasFailed() const { return failed; }
    const std::string& GetError() const { return error; }

private:
    struct IndexEntry {
        uint64_t offset; // of the chunk's data, from the start of the file
        uint32_t size;
    };
    struct SegmentIndex {
        uint64_t offset = 0; // of the "ix##" chunk
        uint32_t size = 0;   // the chunk with its header
        uint32_t duration = 0;
    };
    struct Stream {
        uint32_t chunkId = 0;
        std::vector<IndexEntry> pending; // chunks of the open segment
        uint32_t pendingDuration = 0;    // frames or sample frames in them
        std::vector<SegmentIndex> segments;
        uint64_t length = 0; // frames, or sample frames of sound
        uint32_t largestChunk = 0;
    };
    struct OldIndexEntry {
        uint32_t chunkId;
        uint32_t offset; // of the chunk's header, from the "movi" of the first segment
        uint32_t size;
    };

    AviWriter(int fd, const AviVideoFormat& format, const AviLimits& limits);

    bool WriteChunk(int streamIndex, std::span<const uint8_t> data, uint32_t duration);
    bool BeginSegment();
    bool EndSegment();
    uint64_t PendingIndexBytes(int extraChunks) const;
    uint32_t HeaderReserve() const;
    std::vector<uint8_t> BuildHeader() const;
    bool WriteAt(uint64_t offset, const void* data, size_t size);
    bool Append(const void* data, size_t size);
    bool Fail(std::string reason);

    int fd = -1;
    AviVideoFormat video;
    AviAudioFormat audio;
    bool hasAudio = false;
    AviLimits limits;
    Stream streams[2];
    std::vector<OldIndexEntry> oldIndex;
    std::vector<uint8_t> compressed; // the frame being written, as a JPEG picture
    uint64_t position = 0;           // end of the file
    uint64_t segmentStart = 0;       // of the open segment's "RIFF"
    uint64_t moviStart = 0;          // of the open segment's "LIST" of form "movi"
    int segmentCount = 0;            // segments begun so far
    uint32_t framesInFirstSegment = 0;
    int framesWritten = 0;
    bool failed = false;
    bool closed = false;
    std::string error;
};

} // namespace Platform
