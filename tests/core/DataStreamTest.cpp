// File and memory streams: lines, copies, seeking, text-mode line ends and closed streams.
#include "core/DataStream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

// A memory stream that records the size of every read asked of it.
class RecordingStream : public MemoryStream {
public:
    // Overriding Read works as a probe because the copy reaches its source through this call, so
    // each entry in reads is one chunk of that copy.
    uint32_t Read(void* destination, uint32_t count) override {
        uint32_t n = MemoryStream::Read(destination, count);
        // The value kept is the count the base class returned, so a read that meets the end is
        // recorded at its shorter length.
        reads.push_back(n);
        return n;
    }
    std::vector<uint32_t> reads;
};

TEST(MemoryStream, ReadsLinesAndEmptyLines) {
    MemoryStream stream;
    stream.SetData("a\n\nb", 4);
    char line[16];
    std::vector<std::pair<std::string, uint32_t>> got;
    // Three lines are read with four calls. The last one finds the end and gives "" and 0, just as
    // the empty second line does, so the count alone cannot tell an empty line from the end.
    for (int i = 0; i < 4; ++i) {
        uint32_t n = stream.ReadLine(line, sizeof line);
        got.emplace_back(line, n);
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, uint32_t>>{{"a", 1}, {"", 0}, {"b", 1}, {"", 0}}));
}

TEST(MemoryStream, CopiesInChunksAndStopsAtAShortRead) {
    std::string bytes(5000, 'q');
    RecordingStream source;
    source.SetData(bytes.data(), 5000);
    MemoryStream target;
    target.SetSize(5000);
    EXPECT_EQ(target.CopyFrom(source, 5000), 5000u);
    // 5000 bytes split as 2048 + 2048 + 904. The copy stops once the requested count is met, so no
    // fourth read of zero bytes appears.
    EXPECT_EQ(source.reads, (std::vector<uint32_t>{2048, 2048, 904}));

    source.Seek(0);
    MemoryStream larger;
    larger.SetSize(10000);
    // The source runs out at 5000 of the 10000 bytes asked for. A short read ends the copy
    // normally and the bytes moved so far are reported, unlike the short write below.
    EXPECT_EQ(source.CopyTo(larger, 10000), 5000u);
    EXPECT_EQ(std::memcmp(larger.Data(), bytes.data(), 5000), 0);

    source.Seek(0);
    MemoryStream small; // takes fewer bytes than it is given: the whole copy fails
    small.SetSize(3000);
    // The first chunk of 2048 fits in 3000, but the second has room for just 952. A partial write
    // makes the result 0, not 2048 or 3000.
    EXPECT_EQ(small.CopyFrom(source, 5000), 0u);
    EXPECT_EQ(small.CopyFrom(source, 0), 0u);
}

TEST(MemoryStream, SeeksWithinItsSizeAndNeverGrows) {
    MemoryStream stream;
    stream.SetData("0123456789", 10);
    // A position past the end is clamped to the size, so the read that follows starts at 10 and
    // finds nothing.
    EXPECT_EQ(stream.Seek(100), 10u);
    char byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    stream.Seek(8);
    // From position 8 of 10 there is room for "ab" alone.
    EXPECT_EQ(stream.Write("abcd", 4), 2u);
    stream.Seek(7);
    // The three letters fill positions 7 to 9 and leave no room for the line end, so the count is
    // 3 and not 4.
    EXPECT_EQ(stream.WriteLine("xyz"), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.Data()), stream.Size()), "0123456xyz");
    stream.Truncate(4);
    EXPECT_EQ(stream.Size(), 4u);
    // The position stood at 10, and cutting the stream to 4 bytes pulls it back to the new end.
    EXPECT_EQ(stream.Tell(), 4u);
}

// Both kinds of stream over the same bytes, opened for binary reading.
class EachStream : public ::testing::TestWithParam<bool> {
protected:
    // Tests may pass a literal, whose temporary string is gone once this returns, so later reads
    // need the stream to hold its own bytes.
    std::unique_ptr<DataStream> Over(const std::string& bytes) {
        if (GetParam()) {
            scratch.Write("f.bin", bytes);
            auto file = std::make_unique<FileStream>();
            // This has to be EXPECT: the ASSERT macros return without a value, which a function
            // returning a pointer cannot do.
            EXPECT_TRUE(file->Open((scratch.Path() + "/f.bin").c_str(), "rb"));
            return file;
        }
        auto memory = std::make_unique<MemoryStream>();
        memory->SetData(bytes.data(), uint32_t(bytes.size()));
        return memory;
    }
    // As a fixture member the folder outlives the stream held by the test body, so the file is
    // closed before the folder object is destroyed.
    ScratchFolder scratch;
};

TEST_P(EachStream, ReturnsLongLinesInPieces) {
    std::string text(5000, 'x');
    text.append("\nnext\n");
    auto stream = Over(text);
    std::vector<char> line(4096);
    // One of the 4096 bytes goes to the terminator, so the 5000 characters arrive as 4095 and then
    // 905.
    EXPECT_EQ(stream->ReadLine(line.data(), 4096), 4095u);
    EXPECT_EQ(stream->ReadLine(line.data(), 4096), 905u);
    EXPECT_EQ(stream->ReadLine(line.data(), 4096), 4u);
    EXPECT_STREQ(line.data(), "next");
}

TEST_P(EachStream, ALineThatFillsTheBufferKeepsItsLineEnd) {
    // Without this the line end would read as an empty line, which ends every reader.
    std::string text(4095, 'x');
    text.append("\nnext");
    auto stream = Over(text);
    std::vector<char> line(4096);
    // The text fills all 4095 usable characters. The line end behind it is consumed too but not
    // counted, so the next call returns "next" with 4.
    EXPECT_EQ(stream->ReadLine(line.data(), 4096), 4095u);
    EXPECT_EQ(stream->ReadLine(line.data(), 4096), 4u);
}

TEST_P(EachStream, SizeLeavesThePosition) {
    auto stream = Over("abcdef");
    stream->Seek(2);
    EXPECT_EQ(stream->Size(), 6u);
    EXPECT_EQ(stream->Tell(), 2u);
    // Read adds no terminator. The zeroed third byte is what makes the buffer a string.
    char two[3] = {};
    EXPECT_EQ(stream->Read(two, 2), 2u);
    EXPECT_STREQ(two, "cd");
}

TEST_P(EachStream, BinaryReadingKeepsCarriageReturns) {
    auto stream = Over("a\r\nb");
    char line[8];
    // The line ends at the LF alone, so the CR before it stays in the text and is counted.
    EXPECT_EQ(stream->ReadLine(line, sizeof line), 2u);
    EXPECT_STREQ(line, "a\r");
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, EachStream, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "File" : "Memory"; });

TEST(DataStream, ClosedStreamsDoNothing) {
    FileStream file;
    MemoryStream memory;
    for (DataStream* stream : {static_cast<DataStream*>(&file), static_cast<DataStream*>(&memory)}) {
        // The junk shows that ReadLine stores an empty string even when it fails, so callers do
        // not see old text.
        char line[8] = "junk";
        EXPECT_FALSE(stream->IsOpen());
        EXPECT_EQ(stream->ReadLine(line, sizeof line), 0u);
        EXPECT_STREQ(line, "");
        EXPECT_EQ(stream->Read(line, 4), 0u);
        EXPECT_EQ(stream->Write("ab", 2), 0u);
        EXPECT_EQ(stream->WriteLine("ab"), 0u);
        EXPECT_EQ(stream->Seek(3), 0u);
        EXPECT_EQ(stream->SeekEnd(), 0u);
        EXPECT_EQ(stream->Tell(), 0u);
        EXPECT_EQ(stream->Size(), 0u);
        EXPECT_EQ(stream->CopyFrom(memory, 5), 0u);
    }
    EXPECT_FALSE(file.Open(BuildPath("no/such/file").c_str(), "rb"));
}

TEST(FileStream, TextModeWritesCrLfAndReadsBothLineEnds) {
    ScratchFolder scratch;
    std::string path = scratch.Path() + "/t.txt";
    {
        // The inner scope closes the file, so its contents are complete on disk before they are
        // read back.
        FileStream out;
        ASSERT_TRUE(out.Open(path.c_str(), "wt"));
        // Counts are in the caller's characters: "one" and its LF make 4, although the added CR
        // brings the file to 5 bytes.
        EXPECT_EQ(out.WriteLine("one"), 4u);
        EXPECT_EQ(out.Write("two\nthree\n", 10), 10u);
    }
    EXPECT_EQ(ReadWholeFile(path), "one\r\ntwo\r\nthree\r\n");

    scratch.Write("mixed.txt", "unix\nwin\r\nlone\rcr\r\n");
    FileStream in;
    ASSERT_TRUE(in.Open((scratch.Path() + "\\mixed.txt").c_str(), "rt"));
    char line[16];
    std::vector<std::string> lines;
    std::vector<uint32_t> positions; // raw offsets in the file, so that seeking back lands on a line
    // A zero count ends the loop, which works here because the text has no empty line.
    while (in.ReadLine(line, sizeof line) > 0) {
        lines.push_back(line);
        positions.push_back(in.Tell());
    }
    // Raw line lengths are 5, 5 and 9 bytes with their line ends, CRs included, which gives 5, 10
    // and 19.
    EXPECT_EQ(positions, (std::vector<uint32_t>{5, 10, 19}));
    in.Seek(5);
    EXPECT_EQ(in.ReadLine(line, sizeof line), 3u);
    EXPECT_STREQ(line, "win");
    EXPECT_EQ(lines, (std::vector<std::string>{"unix", "win", "lone\rcr"}));

    in.Seek(0);
    char all[32] = {};
    // Of the 19 raw bytes, the two CRs that stand before an LF are dropped. The lone CR inside the
    // third line stays.
    EXPECT_EQ(in.Read(all, sizeof all), 17u);
    EXPECT_EQ(std::string(all, 17), "unix\nwin\nlone\rcr\n");
}

TEST(FileStream, TextModeDropsACarriageReturnAcrossChunks) {
    ScratchFolder scratch;
    // The CR is the last byte of the first 2048-byte chunk, its LF the first of the next.
    std::string bytes(2047, 'a');
    bytes.append("\r\n").append(10, 'b');
    scratch.Write("edge.txt", bytes);
    FileStream in;
    ASSERT_TRUE(in.Open((scratch.Path() + "/edge.txt").c_str(), "rt"));
    MemoryStream memory;
    // Size counts raw bytes, here 2047 + 2 + 10 = 2059, one more than text mode delivers, so the
    // target has room for everything.
    memory.SetSize(in.Size());
    uint32_t copied = memory.CopyFrom(in, in.Size());
    EXPECT_EQ(copied, 2047u + 1 + 10);
    EXPECT_EQ(memory.Data()[2047], '\n');
    EXPECT_EQ(memory.Data()[2048], 'b');

    // A line that ends on the buffer's last character with a CR LF loses the CR too.
    scratch.Write("line.txt", std::string(6, 'c') + "\r\nd");
    FileStream lines;
    ASSERT_TRUE(lines.Open((scratch.Path() + "/line.txt").c_str(), "rt"));
    char line[8];
    // The buffer holds seven characters, and six letters plus the CR fill it. The CR is dropped
    // and the LF is consumed with it, so "d" comes next and not an empty line.
    EXPECT_EQ(lines.ReadLine(line, sizeof line), 6u);
    EXPECT_EQ(lines.ReadLine(line, sizeof line), 1u);
}

} // namespace
