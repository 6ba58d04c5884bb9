// The movie file writer, read back by the tests' own RIFF reader: streams, rates, counts, the super and
// standard indexes of every segment, the old index of the first, and every byte of every frame and of
// the sound track.
#include "platform/avi/AviWriter.h"

#include "platform/decode/ImageFile.h"
#include "support/AviTestReader.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Platform::AviAudioFormat;
using Platform::AviLimits;
using Platform::AviVideoFormat;
using Platform::AviWriter;
using namespace AviTest;

std::vector<uint8_t> Frame(int n, uint32_t size) {
    std::vector<uint8_t> frame(size);
    for (uint32_t i = 0; i < size; ++i) {
        frame[i] = uint8_t(n * 7 + i * 13);
    }
    return frame;
}

TEST(AviWriter, SmallSegmentsReadBackThroughEveryIndex) {
    ScratchFolder scratch;
    const std::string path = scratch.File("movie.avi");
    const AviVideoFormat video{16, 8, 25};
    const AviLimits limits{4096, 8};
    const int frameCount = 20;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> sound(2 * 2500); // 2.5 s of 16-bit mono at 1000 Hz: chunks of 1, 1 and 0.5 s
    for (size_t i = 0; i < sound.size(); ++i) {
        sound[i] = uint8_t(i * 31 + 5);
    }
    {
        std::string error;
        auto writer = AviWriter::Create(path, video, error, limits);
        ASSERT_TRUE(writer) << error;
        for (int n = 0; n < frameCount; ++n) {
            frames.push_back(Frame(n, video.FrameBytes()));
            ASSERT_TRUE(writer->WriteFrame(frames.back())) << writer->GetError();
        }
        ASSERT_TRUE(writer->WriteAudio(AviAudioFormat{1, 1000, 16}, sound)) << writer->GetError();
        ASSERT_TRUE(writer->Close()) << writer->GetError();
        EXPECT_EQ(writer->GetFramesWritten(), frameCount);
    }

    const AviFile file(path);
    ASSERT_EQ(file.segments.size(), 4u);
    EXPECT_EQ(file.segments[0].form, "AVI ");
    for (size_t s = 1; s < file.segments.size(); ++s) {
        EXPECT_EQ(file.segments[s].form, "AVIX");
    }
    for (const Segment& segment : file.segments) {
        EXPECT_LT(segment.size + 8u, limits.segmentBytes);
    }

    // The main header: rate, streams, size, and the frames of the first segment.
    ASSERT_EQ(file.avih.size, 56u);
    const auto& b = file.bytes;
    EXPECT_EQ(U32(b, file.avih.data), 40000u);
    EXPECT_EQ(U32(b, file.avih.data + 24), 2u);
    EXPECT_EQ(U32(b, file.avih.data + 32), 16u);
    EXPECT_EQ(U32(b, file.avih.data + 36), 8u);
    size_t framesInFirst = 0;
    for (const Chunk& chunk : file.segments[0].movi) {
        framesInFirst += chunk.id == "00db";
    }
    EXPECT_EQ(U32(b, file.avih.data + 16), framesInFirst);
    EXPECT_GT(framesInFirst, 0u);
    EXPECT_LT(framesInFirst, size_t(frameCount));
    EXPECT_EQ(U32(b, file.dmlh.data), uint32_t(frameCount));

    ASSERT_EQ(file.streams.size(), 2u);
    const StreamInfo& v = file.streams[0];
    EXPECT_EQ(Id(b, v.strh.data), "vids");
    EXPECT_EQ(U32(b, v.strh.data + 20), 1u);  // scale
    EXPECT_EQ(U32(b, v.strh.data + 24), 25u); // rate
    EXPECT_EQ(U32(b, v.strh.data + 32), uint32_t(frameCount));
    ASSERT_EQ(v.strf.size, 40u);
    EXPECT_EQ(U32(b, v.strf.data + 4), 16u);
    EXPECT_EQ(U32(b, v.strf.data + 8), 8u); // positive height: bottom row first
    EXPECT_EQ(U16(b, v.strf.data + 14), 24);
    EXPECT_EQ(U32(b, v.strf.data + 16), 0u);
    EXPECT_EQ(U32(b, v.strf.data + 20), video.FrameBytes());

    const StreamInfo& a = file.streams[1];
    EXPECT_EQ(Id(b, a.strh.data), "auds");
    EXPECT_EQ(U32(b, a.strh.data + 20), 2u);
    EXPECT_EQ(U32(b, a.strh.data + 24), 2000u);
    EXPECT_EQ(U32(b, a.strh.data + 32), 2500u);
    EXPECT_EQ(U32(b, a.strh.data + 44), 2u); // sample size
    ASSERT_EQ(a.strf.size, 18u);
    EXPECT_EQ(U16(b, a.strf.data), 1);
    EXPECT_EQ(U16(b, a.strf.data + 2), 1);
    EXPECT_EQ(U32(b, a.strf.data + 4), 1000u);
    EXPECT_EQ(U32(b, a.strf.data + 8), 2000u);
    EXPECT_EQ(U16(b, a.strf.data + 12), 2);
    EXPECT_EQ(U16(b, a.strf.data + 14), 16);

    // Every frame in file order, and again through the indexes; the sound after the video in chunks of
    // one second.
    std::vector<std::vector<uint8_t>> inOrder, soundChunks;
    bool soundBegun = false;
    for (const Segment& segment : file.segments) {
        for (const Chunk& chunk : segment.movi) {
            if (chunk.id == "00db") {
                EXPECT_FALSE(soundBegun);
                inOrder.push_back(file.Data(chunk.data, chunk.size));
            } else if (chunk.id == "01wb") {
                soundBegun = true;
                soundChunks.push_back(file.Data(chunk.data, chunk.size));
            } else {
                EXPECT_TRUE(chunk.id == "ix00" || chunk.id == "ix01") << chunk.id;
            }
        }
    }
    EXPECT_EQ(inOrder, frames);
    ASSERT_EQ(soundChunks.size(), 3u);
    EXPECT_EQ(soundChunks[0].size(), 2000u);
    EXPECT_EQ(soundChunks[2].size(), 1000u);
    uint64_t duration = 0;
    EXPECT_EQ(file.ThroughIndexes(v, duration), frames);
    EXPECT_EQ(duration, uint64_t(frameCount));
    const auto soundThroughIndex = file.ThroughIndexes(a, duration);
    EXPECT_EQ(duration, 2500u);
    std::vector<uint8_t> joined;
    for (const auto& chunk : soundThroughIndex) {
        joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(joined, sound);

    // The old index lists the first segment's data chunks, from the "movi" of that segment.
    const Segment& first = file.segments[0];
    const Chunk* idx1 = nullptr;
    for (const Chunk& chunk : first.other) {
        if (chunk.id == "idx1") {
            idx1 = &chunk;
        }
    }
    ASSERT_NE(idx1, nullptr);
    std::vector<const Chunk*> data;
    for (const Chunk& chunk : first.movi) {
        if (chunk.id[0] == '0') {
            data.push_back(&chunk);
        }
    }
    ASSERT_EQ(idx1->size, 16u * data.size());
    for (size_t e = 0; e < data.size(); ++e) {
        const size_t entry = idx1->data + 16 * e;
        EXPECT_EQ(Id(b, entry), data[e]->id);
        EXPECT_EQ(U32(b, entry + 4), 0x10u);
        EXPECT_EQ(U32(b, entry + 8), data[e]->data - 8 - first.moviFourCC);
        EXPECT_EQ(U32(b, entry + 12), data[e]->size);
    }
}

TEST(AviWriter, EmptySoundMakesNoSoundStream) {
    ScratchFolder scratch;
    const std::string path = scratch.File("silent.avi");
    std::string error;
    auto writer = AviWriter::Create(path, AviVideoFormat{4, 2, 25}, error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writer->WriteFrame(Frame(0, 24)));
    EXPECT_TRUE(writer->WriteAudio(AviAudioFormat{1, 22050, 16}, {}));
    ASSERT_TRUE(writer->Close());
    const AviFile file(path);
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.streams.size(), 1u);
    EXPECT_EQ(U32(file.bytes, file.avih.data + 24), 1u);
}

TEST(AviWriter, RefusesWhatItCannotWrite) {
    ScratchFolder scratch;
    std::string error;
    // Sizes no frame can have, a codec it does not write, a quality JPEG has not.
    for (const AviVideoFormat& format :
         {AviVideoFormat{6, 2, 25}, AviVideoFormat{0, 2, 25}, AviVideoFormat{4, 0, 25},
          AviVideoFormat{4, 2, 25, 0x64697663}, AviVideoFormat{4, 2, 25, Platform::AviMotionJpeg, 0},
          AviVideoFormat{4, 2, 25, Platform::AviMotionJpeg, 101}}) {
        EXPECT_FALSE(AviWriter::Create(scratch.File("bad.avi"), format, error)) << format.width << "x" << format.height;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(AviWriter::Create(scratch.File("no/such/folder.avi"), AviVideoFormat{4, 2, 25}, error));
    // A named pipe is no movie file, read from or not; the refusal never waits for a reader.
    const std::string pipe = scratch.File("pipe.avi");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(AviWriter::Create(pipe, AviVideoFormat{4, 2, 25}, error));
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(AviWriter::Create(pipe, AviVideoFormat{4, 2, 25}, error));
    EXPECT_NE(error.find("not a file"), std::string::npos) << error;
    close(reader);
    // A link in the movie's place is not written through: the file it names stays as it was.
    const std::string kept = scratch.File("kept.txt");
    WriteWholeFile(kept, "keep me");
    std::filesystem::create_symlink(kept, scratch.File("linked.avi"));
    EXPECT_FALSE(AviWriter::Create(scratch.File("linked.avi"), AviVideoFormat{4, 2, 25}, error));
    EXPECT_NE(error.find("is a link"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(kept), "keep me");

    auto writer = AviWriter::Create(scratch.File("wrong.avi"), AviVideoFormat{4, 2, 25}, error);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(writer->WriteFrame(Frame(0, 23)));
    EXPECT_TRUE(writer->HasFailed());
    EXPECT_FALSE(writer->WriteFrame(Frame(0, 24))) << "nothing more is written after a failure";
    EXPECT_FALSE(writer->Close());
}

// What ffprobe, an independent reader of movies, says of a file: its "key=value" lines for the
// streams, the format and the frames it counted by decoding them. Empty when it could not run.
std::string Probe(const std::string& path) {
    int ends[2];
    if (pipe(ends) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        execlp("ffprobe", "ffprobe", "-v", "error", "-count_frames", "-show_entries",
               "stream=codec_type,codec_name,codec_tag_string,width,height,nb_read_frames,sample_rate,channels:"
               "format=duration,nb_streams",
               "-of", "default=noprint_wrappers=1", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// A frame as the screen capture hands it over, bottom row first: the bottom quarter red, the rest blue.
std::vector<uint8_t> RedFooted(const AviVideoFormat& video) {
    std::vector<uint8_t> frame(video.FrameBytes());
    for (int y = 0; y < video.height; ++y) {
        for (int x = 0; x < video.width; ++x) {
            uint8_t* pixel = &frame[(size_t(y) * size_t(video.width) + size_t(x)) * 3];
            const bool red = y < video.height / 4;
            pixel[0] = red ? 0 : 220; // blue
            pixel[1] = 0;
            pixel[2] = red ? 220 : 0; // red
        }
    }
    return frame;
}

TEST(AviWriter, MotionJpegMoviesReadBackInOtherPlayers) {
    ScratchFolder scratch;
    const std::string path = scratch.File("walk.avi");
    AviVideoFormat video{64, 48, 25};
    video.codec = Platform::AviMotionJpeg;
    const AviLimits limits{20000, 16};    // several segments, as a long movie has
    std::vector<uint8_t> sound(2 * 8000); // two seconds of 8-bit mono
    for (size_t i = 0; i < sound.size(); ++i) {
        sound[i] = uint8_t(i * 7);
    }
    const std::vector<uint8_t> frame = RedFooted(video);
    {
        std::string error;
        auto writer = AviWriter::Create(path, video, error, limits);
        ASSERT_TRUE(writer) << error;
        for (int n = 0; n < 50; ++n) {
            ASSERT_TRUE(writer->WriteFrame(frame)) << writer->GetError();
        }
        ASSERT_TRUE(writer->WriteAudio(AviAudioFormat{1, 8000, 8}, sound)) << writer->GetError();
        ASSERT_TRUE(writer->Close()) << writer->GetError();
    }

    const std::string probed = Probe(path);
    ASSERT_FALSE(probed.empty()) << "ffprobe could not read " << path;
    for (const char* line :
         {"codec_type=video", "codec_name=mjpeg", "codec_tag_string=MJPG", "width=64", "height=48", "nb_read_frames=50",
          "codec_type=audio", "codec_name=pcm_u8", "sample_rate=8000", "channels=1", "nb_streams=2", "duration=2.0"}) {
        EXPECT_NE(probed.find(std::string(line) + (line[0] == 'd' ? "" : "\n")), std::string::npos)
            << line << " not in:\n"
            << probed;
    }

    // The header names the codec, and each frame is a JPEG picture the right way up, in its colours.
    const AviFile file(path);
    ASSERT_GT(file.segments.size(), 1u);
    ASSERT_EQ(file.streams.size(), 2u);
    const auto& b = file.bytes;
    EXPECT_EQ(Id(b, file.streams[0].strh.data + 4), "MJPG");
    EXPECT_EQ(Id(b, file.streams[0].strf.data + 16), "MJPG");
    const Chunk* first = nullptr;
    for (const Chunk& chunk : file.segments[0].movi) {
        if (chunk.id == "00dc") {
            first = &chunk;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_LT(first->size, video.FrameBytes() / 4);
    Platform::Image picture;
    ASSERT_TRUE(Platform::DecodeJpeg(std::span<const uint8_t>(b.data() + first->data, first->size), picture));
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    const uint32_t top = picture.pixels[size_t(2) * 64 + 32];
    const uint32_t bottom = picture.pixels[size_t(45) * 64 + 32];
    EXPECT_GT(top & 0xFF, 180u) << std::hex << top;               // blue at the top
    EXPECT_GT((bottom >> 16) & 0xFF, 180u) << std::hex << bottom; // red at the bottom
}

} // namespace
