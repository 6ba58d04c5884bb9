// Name=value persistence: a document written by Persist reads back unchanged, readers keep the
// strict order with defaults, and property lists answer in any order.
#include "core/Persist.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

#include "core/App.h"
#include "core/FileStream.h"
#include "core/LogFile.h"
#include "core/MemoryStream.h"
#include "core/PropertyList.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace {

// A memory stream over a text.
struct TextStream {
    explicit TextStream(const std::string& text) { stream.SetData(text.data(), uint32_t(text.size())); }
    MemoryStream stream;
};

// Writes a document-shaped text through a text-mode file, as documents are saved.
void WriteDocument(const std::string& path, const std::string& longString, const std::string& text) {
    // The file is a local, so it closes on return and the caller can open the same path for
    // reading.
    FileStream file;
    ASSERT_TRUE(file.Open(path.c_str(), "wt"));
    Persist out(&file);
    // The order of these calls is the order in which the reader has to ask for the keys.
    out.WriteFileVersion(102);
    out.Write("[Settings]", "1");
    out.WriteInt("MinInt", INT32_MIN);
    out.WriteInt("MaxInt", INT32_MAX);
    out.WriteUInt("MaxUInt", UINT32_MAX);
    out.WriteFloat("Gamma", 1.25f);
    out.WriteFloat("Tiny", -0.000001f);
    out.WriteBool("Metric", true);
    out.WriteUInt("TrimColor", 0xFF80C0E0u);
    // The value contains equals signs itself, so reading it back whole needs the split to be at
    // the first one.
    out.WriteString("Equation", "a=b=c");
    out.WriteString("Long", longString);
    out.WriteText("Label", text);
    out.WriteVec3("Pos", Vec3(1.5f, -2.0f, 1e6f));
    Matrix matrix;
    for (int i = 0; i < 16; ++i) {
        // The elements run from -3.0 to 4.5 in steps of one half. Floats hold these exactly, so
        // the reader can compare with ==.
        matrix.m[i / 4][i % 4] = float(i) * 0.5f - 3.0f;
    }
    out.WriteMatrix("Matrix", matrix);
    out.Write("Skipped", "not asked for");
    out.Write("[SceneObjects]", "1");
    out.Write("[Class]", "Pond");
    out.WriteInt("Index", 7);
    // This is above INT32_MAX, so it comes back right only through the unsigned reader.
    out.WriteUInt("Magic", 4000000000u);
    out.WriteString("AmbientSound", "data\\sound\\ambient\\brook.wav");
}

TEST(Persist, ADocumentReadsBackUnchanged) {
    ScratchFolder scratch;
    std::string path = scratch.Path() + "/garden.qmd";
    // A string of exactly the limit must pass uncut. Longer ones are shortened on writing.
    std::string longString(Persist::StringWriteLimit, 'L');
    std::string text = "first line\nsecond \xC3\xA9\nthird";
    WriteDocument(path, longString, text);
    // "FileVersion=102" is 15 characters, and the CR LF of text mode makes 17.
    EXPECT_EQ(ReadWholeFile(path).substr(0, 17), "FileVersion=102\r\n");

    FileStream file;
    ASSERT_TRUE(file.Open(path.c_str(), "rt"));
    Persist in(&file);
    EXPECT_TRUE(in.CheckFileVersion(102));
    // The search ignores case and stops in front of the line it finds, which is why the next call
    // can still read that line's value.
    EXPECT_TRUE(in.SeekKey("[settings]"));
    int32_t flag = 0;
    EXPECT_TRUE(in.ReadInt("[Settings]", flag, 0));
    int32_t minInt = 0, maxInt = 0, missing = 0;
    uint32_t maxUInt = 0, color = 0;
    EXPECT_TRUE(in.ReadInt("MinInt", minInt, 0));
    EXPECT_TRUE(in.ReadInt("MaxInt", maxInt, 0));
    EXPECT_FALSE(in.ReadInt("NotThere", missing, 42)); // takes its default, consumes nothing
    EXPECT_EQ(missing, 42);
    EXPECT_TRUE(in.ReadUInt("MaxUInt", maxUInt, 0));
    EXPECT_EQ(minInt, INT32_MIN);
    EXPECT_EQ(maxInt, INT32_MAX);
    EXPECT_EQ(maxUInt, UINT32_MAX);
    float gamma = 0, tiny = 1;
    EXPECT_TRUE(in.ReadFloat("Gamma", gamma, 0));
    EXPECT_TRUE(in.ReadFloat("Tiny", tiny, 0));
    EXPECT_EQ(gamma, 1.25f);
    EXPECT_EQ(tiny, -0.000001f);
    bool metric = false, autoDim = true;
    // autoDim starts as the opposite of the default, which proves that a missing key still assigns
    // the variable.
    EXPECT_FALSE(in.ReadBool("AutoDim", autoDim, false));
    EXPECT_FALSE(autoDim);
    EXPECT_TRUE(in.ReadBool("Metric", metric, false));
    EXPECT_TRUE(metric);
    EXPECT_TRUE(in.ReadUInt("TrimColor", color, 0));
    EXPECT_EQ(color, 0xFF80C0E0u);
    std::string equation, longRead, label, absent;
    EXPECT_TRUE(in.ReadString("Equation", equation, ""));
    EXPECT_EQ(equation, "a=b=c");
    EXPECT_TRUE(in.ReadString("Long", longRead, ""));
    EXPECT_EQ(longRead, longString);
    EXPECT_FALSE(in.ReadText("Caption", absent, "none"));
    EXPECT_EQ(absent, "none");
    EXPECT_TRUE(in.ReadText("Label", label, ""));
    EXPECT_EQ(label, text);
    Vec3 pos;
    Matrix matrix;
    EXPECT_TRUE(in.ReadVec3("Pos", pos, Vec3()));
    EXPECT_EQ(pos.x, 1.5f);
    EXPECT_EQ(pos.y, -2.0f);
    EXPECT_EQ(pos.z, 1e6f);
    // The identity default differs from the stored matrix, so falling back to it would show up in
    // the comparison below.
    EXPECT_TRUE(in.ReadMatrix("Matrix", matrix, Matrix::Identity()));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(matrix.m[i / 4][i % 4], float(i) * 0.5f - 3.0f) << i;
    }
    // The unread "Skipped" line blocks readers until a forward search passes it.
    int32_t count = 0;
    // Readers look at the current line alone and do not skip ahead, so the key is not found
    // although it is the very next line.
    EXPECT_FALSE(in.ReadInt("[SceneObjects]", count, -1));
    EXPECT_TRUE(in.SeekKey("[SceneObjects]"));
    EXPECT_TRUE(in.ReadInt("[SceneObjects]", count, -1));
    EXPECT_EQ(count, 1);
    std::string className;
    EXPECT_TRUE(in.ReadString("[Class]", className, ""));
    EXPECT_EQ(className, "Pond");
    Handle stored;
    // A handle is stored as two separate keys, and they are read in the order they were written.
    EXPECT_TRUE(in.ReadInt("Index", stored.Index, 0));
    EXPECT_TRUE(in.ReadUInt("Magic", stored.Magic, 0));
    EXPECT_EQ(stored, (Handle{7, 4000000000u}));
    std::string sound;
    EXPECT_TRUE(in.ReadString("ambientsound", sound, ""));
    EXPECT_EQ(sound, "data\\sound\\ambient\\brook.wav");
    EXPECT_FALSE(in.SeekKey("[DefaultProps]"));
}

TEST(Persist, MatchesTheWholeNameBeforeTheEqualsSign) {
    // "IndexCount" begins with "Index", so comparing just the length of the wanted name would
    // match the first line and give 3.
    TextStream text("IndexCount=3\nindex=5\n");
    Persist in(&text.stream);
    int32_t value = 0;
    EXPECT_FALSE(in.ReadInt("Index", value, -1));
    EXPECT_EQ(value, -1);
    // The search passes over the "IndexCount" line and stops at "index", whose case does not
    // matter.
    EXPECT_TRUE(in.SeekKey("Index"));
    EXPECT_TRUE(in.ReadInt("Index", value, -1));
    EXPECT_EQ(value, 5);
}

TEST(Persist, AMissingKeyLeavesTheLineForTheNextReader) {
    TextStream text("B=2\n");
    Persist in(&text.stream);
    int32_t a = 0, b = 0;
    // The failed read gives a its default of 11 and leaves "B=2" as the current line, so the next
    // read succeeds.
    EXPECT_FALSE(in.ReadInt("A", a, 11));
    EXPECT_TRUE(in.ReadInt("B", b, 0));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 2);
}

TEST(Persist, SeekKeyFindsTheCurrentLineAndStopsAtTheEnd) {
    TextStream text("[Class]=Rock\nX=1\n");
    Persist in(&text.stream);
    EXPECT_TRUE(in.SeekKey("[Class]"));
    // The match is the first line, and the stream is back at its start, so finding a key does not
    // use it up.
    EXPECT_EQ(text.stream.Tell(), 0u);
    // A failed search consumes the rest of the stream. "X=1" has been passed by then, so the read
    // below misses it; a caller that wants to go on must seek back itself.
    EXPECT_FALSE(in.SeekKey("[Missing]"));
    EXPECT_EQ(text.stream.Tell(), text.stream.Size());
    int32_t x = 0;
    EXPECT_FALSE(in.ReadInt("X", x, 9));
}

TEST(Persist, ShortNumberListsKeepWhatWasThere) {
    TextStream text("Pos=1,2\nSize=800,600\nFactors=0.5\n");
    Persist in(&text.stream);
    Vec3 pos(7, 7, 7);
    // The key was found, so the result is true with two of three numbers. z keeps the 7 it held
    // before the call and does not take the default's 0.
    EXPECT_TRUE(in.ReadVec3("Pos", pos, Vec3()));
    EXPECT_EQ(pos.y, 2.0f);
    EXPECT_EQ(pos.z, 7.0f);
    int32_t size[2] = {0, 0};
    const int32_t noSize[2] = {640, 480};
    EXPECT_TRUE(in.ReadInt2("Size", size, noSize));
    EXPECT_EQ(size[1], 600);
    float factors[2] = {3, 3};
    const float noFactors[2] = {0.005f, 0.005f};
    EXPECT_TRUE(in.ReadFloat2("Factors", factors, noFactors));
    EXPECT_EQ(factors[0], 0.5f);
    EXPECT_EQ(factors[1], 3.0f);
    // With the key missing altogether, the whole default is copied, so the 3 that survived the
    // short list becomes 0.005.
    EXPECT_FALSE(in.ReadFloat2("Other", factors, noFactors));
    EXPECT_EQ(factors[1], 0.005f);
}

TEST(Persist, CutsLongStringsWithAWarning) {
    ScratchFolder scratch;
    std::string logPath = scratch.Path() + "/log.txt";
    // The log has to be open before the writes, because the warnings are looked for in its file.
    ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
    MemoryStream stream;
    // A memory stream does not grow when written to, so room for both lines is set aside first.
    stream.SetSize(3 * Persist::LineCapacity);
    Persist out(&stream);
    std::string big(5000, 'x');
    out.WriteString("Name", big);
    // A text of two-byte characters is cut at a character boundary, and its newlines stay one line.
    std::string wide;
    // Each turn adds three bytes, a two-byte character and a newline, so the loop ends at 4002,
    // above the 3994 that are kept.
    while (wide.size() < 4000) {
        wide += "\xC3\xA9\n";
    }
    out.WriteText("Wide", wide);
    // The end of the written text is noted here, since the stream's size is still the full
    // reserved length.
    uint32_t written = stream.Tell();
    // Closing the log completes its file before it is read.
    LogFile::Get().Close();
    std::string log = ReadWholeFile(logPath);
    EXPECT_NE(log.find("Persist::BoundString: string cut from 5000 to 3994 characters: name='Name'"),
              std::string::npos);
    EXPECT_NE(log.find("name='Wide'"), std::string::npos);

    // Cutting off the unused rest keeps the reader from meeting bytes that were not written.
    stream.Truncate(written);
    stream.Seek(0);
    Persist in(&stream);
    std::string value, text;
    EXPECT_TRUE(in.ReadString("Name", value, ""));
    EXPECT_EQ(value, big.substr(0, 3994));
    EXPECT_TRUE(in.ReadText("Wide", text, ""));
    // A cut at 3994 would keep the first byte of a two-byte character, so it moves back to 3993 =
    // 1331 * 3.
    EXPECT_EQ(text, wide.substr(0, 3993)); // 1331 whole characters with their newlines
}

TEST(Persist, ReadsStoredValuesThatWrap) {
    TextStream text("A=4294967295\nB=-1\nC=abc\nD=2\nE=-3\n");
    Persist in(&text.stream);
    int32_t a = 0;
    uint32_t b = 0;
    // Each flag starts as the opposite of what is expected, so a reader that left it untouched
    // would fail the test.
    bool c = true, d = false, e = true;
    in.ReadInt("A", a, 0);
    in.ReadUInt("B", b, 0);
    in.ReadBool("C", c, true);
    in.ReadBool("D", d, false);
    in.ReadBool("E", e, true);
    // 4294967295 does not fit a signed 32-bit integer and keeps its bit pattern, which is -1. In
    // the other direction "-1" becomes UINT32_MAX.
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, UINT32_MAX);
    // A flag is true when its number is above zero: "abc" counts as 0, 2 is true and -3 is false.
    // The default of true plays no part, as the key is present.
    EXPECT_FALSE(c);
    EXPECT_TRUE(d);
    EXPECT_FALSE(e);
}

TEST(Persist, AnOverlongLineIsFatal) {
    // The fast style forks and runs the statement directly in the child instead of starting the
    // test program again.
    GTEST_FLAG_SET(death_test_style, "fast");
    MemoryStream stream;
    stream.SetSize(8192);
    Persist out(&stream);
    // Name, equals sign and value make 200 + 1 + 3994 = 4195 characters. The value alone is no
    // longer than what a cut string keeps, so it is the name that takes the line over its limit.
    std::string name(200, 'n');
    std::string value(3994, 'v');
    // The failure ends the process with code 1, so it has to happen in a child process, and this
    // process's stream stays as it was.
    EXPECT_EXIT(out.Write(name.c_str(), value), ::testing::ExitedWithCode(1),
                "Persist string exceeds max length: name='n+'");
}

TEST(Persist, MapsStoredHandles) {
    MemoryStream stream;
    Persist reader(&stream);
    reader.MapObject({3, 77}, {0, 5});
    reader.MapObject({3, 78}, {1, 6});
    // Mapping a stored handle again replaces its object and also moves it to the end of the list,
    // as the order checked below shows.
    reader.MapObject({3, 77}, {2, 9}); // replaces
    EXPECT_EQ(reader.FindObject({3, 77}), (Handle{2, 9}));
    EXPECT_EQ(reader.FindObject({3, 78}), (Handle{1, 6}));
    // Index and Magic must both match: this handle shares the 77 of a mapped one but not its
    // index.
    EXPECT_TRUE(reader.FindObject({4, 77}).IsNull());
    EXPECT_TRUE(reader.FindObject(NullHandle).IsNull());
    // The objects in the order they were read, the replaced one gone.
    EXPECT_EQ(reader.GetMappedObjects(), (std::vector<Handle>{{1, 6}, {2, 9}}));
    // Unmapping takes the object out of the lookup and out of the ordered list together.
    reader.UnmapObject({3, 77});
    EXPECT_TRUE(reader.FindObject({3, 77}).IsNull());
    EXPECT_EQ(reader.FindObject({3, 78}), (Handle{1, 6}));
    EXPECT_EQ(reader.GetMappedObjects(), (std::vector<Handle>{Handle{1, 6}}));
}

// Many handles, as a large garden stores them (one magic, indices in a row) and as edited ones do (one
// index, many magics): each is found after others were mapped and unmapped around it.
TEST(Persist, FindsEveryStoredHandleAfterOthersAreUnmapped) {
    MemoryStream stream;
    Persist reader(&stream);
    std::vector<Handle> stored;
    for (int32_t i = 0; i < 3000; ++i) {
        stored.push_back({i + 1, 7});
        // Even positions vary the index and odd ones the magic. The magics here start at 100, so
        // none equals {5, 7} from the other series and all 6000 handles are distinct.
        stored.push_back({5, uint32_t(i + 100)});
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        // Each handle maps to its own position in stored, so a lookup that lands on the wrong
        // entry shows which one it hit.
        reader.MapObject(stored[i], {int32_t(i), 1});
    }
    std::vector<Handle> left;
    for (size_t i = 0; i < stored.size(); ++i) {
        // Every third handle goes, 2000 in all. Positions 1, 4, 7 and so on alternate between odd
        // and even, so both series lose entries.
        if (i % 3 == 1) {
            reader.UnmapObject(stored[i]);
        } else {
            // The survivors are collected in mapping order, which the list of mapped objects must
            // still have after the removals.
            left.push_back({int32_t(i), 1});
        }
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        const Handle found = reader.FindObject(stored[i]);
        if (i % 3 == 1) {
            EXPECT_TRUE(found.IsNull()) << i;
        } else {
            EXPECT_EQ(found, (Handle{int32_t(i), 1})) << i;
        }
    }
    EXPECT_EQ(reader.GetMappedObjects(), left);
    // Mapped again, an unmapped handle is found as any other.
    reader.MapObject(stored[1], {9999, 2});
    EXPECT_EQ(reader.FindObject(stored[1]), (Handle{9999, 2}));
    // The neighbour mapped before it still gives its own object, so mapping a handle again
    // disturbs no other entry checked here.
    EXPECT_EQ(reader.FindObject(stored[0]), (Handle{0, 1}));
}

// A number that is not finite reads as its key's default, with a warning naming the key, in documents and
// in property lists alike; a vector or a matrix with one such number reads whole as its default.
TEST(Persist, NumbersThatAreNotFiniteReadAsTheirDefaults) {
    ScratchFolder scratch;
    const std::string logPath = scratch.Path() + "/log.txt";
    ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
    // Five of the six lines hold a number that is not finite. "1e39" is among them because it is
    // above the largest float, about 3.4e38.
    const std::string values =
        "Gamma=nan\nPos=1,-inf,3\nFactors=inf,2\nBig=1e39\nMatrix=1,0,0,0,0,1,0,0,0,0,NAN,0,0,0,0,1\n"
        "Fine=2.5\n";
    TextStream text(values);
    Persist in(&text.stream);
    float gamma = 0;
    Vec3 pos(7, 7, 7);
    float factors[2] = {3, 3};
    const float noFactors[2] = {0.5f, 0.25f};
    float big = 0;
    Matrix matrix;
    float fine = 0;
    // The result tells whether the key was there, not whether its number was usable, so it is true
    // although gamma takes the default.
    EXPECT_TRUE(in.ReadFloat("Gamma", gamma, 1.25f));
    EXPECT_TRUE(in.ReadVec3("Pos", pos, Vec3(4, 5, 6)));
    EXPECT_TRUE(in.ReadFloat2("Factors", factors, noFactors));
    EXPECT_TRUE(in.ReadFloat("Big", big, 9.0f));
    EXPECT_TRUE(in.ReadMatrix("Matrix", matrix, Matrix::Identity()));
    EXPECT_TRUE(in.ReadFloat("Fine", fine, 0.0f));
    EXPECT_EQ(gamma, 1.25f);
    // The usable 1 and 3 are dropped along with the infinity. This differs from a list that is too
    // short, which keeps the numbers it has.
    EXPECT_EQ(pos, Vec3(4, 5, 6));
    EXPECT_EQ(factors[0], 0.5f);
    EXPECT_EQ(factors[1], 0.25f);
    EXPECT_EQ(big, 9.0f);
    EXPECT_TRUE(matrix.NearlyEqual(Matrix::Identity(), 1e-6f));
    EXPECT_EQ(fine, 2.5f);
    // The count goes up once for each rejected value, whether that is a single number, a pair, a
    // vector or a matrix.
    EXPECT_EQ(in.GetNonFiniteCount(), 5);

    TextStream properties(values);
    PropertyList list;
    ASSERT_TRUE(list.Load(properties.stream));
    float angle = 0;
    EXPECT_TRUE(list.GetFloat("Gamma", gamma, 0.75f));
    // The default is already in radians and is returned as given, without the conversion from
    // degrees that stored angles go through.
    EXPECT_TRUE(list.GetAngle("Big", angle, 0.5f));
    EXPECT_TRUE(list.GetVec3("Pos", pos, Vec3(1, 1, 1)));
    EXPECT_EQ(gamma, 0.75f);
    EXPECT_EQ(angle, 0.5f);
    EXPECT_EQ(pos, Vec3(1, 1, 1));
    LogFile::Get().Close();
    const std::string log = ReadWholeFile(logPath);
    for (const char* line :
         {"Gamma=nan", "Pos=1,-inf,3", "Factors=inf,2", "Big=1e39", "Matrix=1,0,0,0,0,1,0,0,0,0,NAN"}) {
        EXPECT_NE(log.find(std::string("Persist::LogNonFinite: ") + line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(log.find("is not a finite number, its default is used"), std::string::npos) << log;
    // The finite value must not be mentioned, so a warning for each key read would fail here.
    EXPECT_EQ(log.find("Fine="), std::string::npos) << log;
}

TEST(PropertyList, LoadsPairsAndAnswersInAnyOrder) {
    // The list skips the comment line and the blanks before "Radius". An empty line ends loading,
    // so "Late" is placed behind one.
    TextStream text(
        "// effect\n  Radius=2.5\nAngle=90\nname with blank =v=w\nOn=2\nOff=-1\nWord=abc\nRadius=9\n\nLate=1\n");
    PropertyList list;
    EXPECT_TRUE(list.Load(text.stream));
    float radius = 0, angle = 0, fallback = 0;
    EXPECT_TRUE(list.GetFloat("RADIUS", radius, 0));
    EXPECT_EQ(radius, 2.5f); // the first of two
    EXPECT_TRUE(list.GetAngle("angle", angle, 0));
    // Angles are stored in degrees and returned in radians, so 90 gives half of pi.
    EXPECT_FLOAT_EQ(angle, 1.5707963f);
    EXPECT_FALSE(list.GetAngle("Tilt", fallback, 0.5f));
    EXPECT_EQ(fallback, 0.5f);
    std::string value;
    // The blank before the equals sign belongs to the name, so it must be part of the request. The
    // value keeps its second equals sign.
    EXPECT_TRUE(list.GetString("name with blank ", value, ""));
    EXPECT_EQ(value, "v=w");
    bool on = false, off = true, word = true;
    // Flags follow the same rule as in Persist: 2 is true, while -1 and a word are false whatever
    // the default.
    list.GetBool("On", on, false);
    list.GetBool("Off", off, true);
    list.GetBool("Word", word, true);
    EXPECT_TRUE(on);
    EXPECT_FALSE(off);
    EXPECT_FALSE(word);
    EXPECT_EQ(list.Find("Late"), nullptr); // the empty line ended the file
    Vec3 v;
    EXPECT_FALSE(list.GetVec3("Pos", v, Vec3(1, 2, 3)));
    EXPECT_EQ(v.z, 3.0f);
}

TEST(PropertyList, ALineWithoutEqualsSignFailsKeepingEarlierPairs) {
    TextStream text("A=1\njust some words\nB=2\n");
    PropertyList list;
    // Loading stops at the second line. "A" stays in the list and "B" behind the bad line is not
    // reached, which leaves one pair.
    EXPECT_FALSE(list.Load(text.stream));
    EXPECT_EQ(list.GetPairs().size(), 1u);
    TextStream more("C=3\n");
    // A new load does not clear the list, even after a failed one, so "C" joins "A". Use a fresh
    // list where old pairs must not show through, since the first of two equal names wins.
    EXPECT_TRUE(list.Load(more.stream)); // appends
    EXPECT_EQ(list.GetPairs().size(), 2u);
}

} // namespace
