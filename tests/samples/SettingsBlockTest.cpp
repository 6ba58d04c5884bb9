// The document's "[Settings]" block keeps its keys in the one order that readers of the format take them
// in: a reader asking for each key of that order in turn finds every one, in every sample garden as the
// program ships it and in a garden the program saves, and the movie quality follows them. A garden saved
// while the movie quality stood between the codec and the shadows opens with every value all the same.
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "SamplePaths.h"

#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "core/App.h"
#include "core/FileStream.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "document/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The block's keys in their order.
const char* const BlockKeys[] = {"[Settings]",    "FullScreenRes", "MovieRes",         "MovieCodec",
                                 "ShadowQuality", "RTViewFactors", "RTViewWalkHeight", "RTCameraEnabled",
                                 "RTCameraIndex", "AutoDim",       "AngleSnap",        "GridSnap",
                                 "GridSize",      "AngleSnapSize", "ShowGrid",         "AmbientSound",
                                 "SoundVolume",   "TimeOfDay",     "WindAmt",          "WildlifeAmt"};

// The keys of the order that a reader taking them in turn does not find in the document, and then
// whether the movie quality follows them.
struct OrderRead {
    std::vector<std::string> missed;
    bool qualityAfter = false;
};

OrderRead ReadInOrder(const std::string& path) {
    OrderRead read;
    FileStream stream;
    if (!stream.Open(path.c_str(), "rt")) {
        read.missed.emplace_back("(the file does not open)");
        return read;
    }
    Persist reader(&stream);
    if (!reader.SeekKey("[Settings]")) {
        read.missed.assign(std::begin(BlockKeys), std::end(BlockKeys));
        return read;
    }
    char value[Persist::StringReadLimit + 2];
    for (const char* key : BlockKeys) {
        if (!reader.ReadValue(key, value, sizeof value)) {
            read.missed.emplace_back(key);
        }
    }
    read.qualityAfter = reader.ReadValue("MovieQuality", value, sizeof value);
    return read;
}

class SettingsBlockTest : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        stage = Samples::SampleStage::Create(BuildPath(), scratch.Path() + "/log.txt", reason);
        ASSERT_NE(stage, nullptr) << reason;
    }

    ScratchFolder scratch;
    std::unique_ptr<Samples::SampleStage> stage;
};

TEST_F(SettingsBlockTest, EverySampleGardenAndASavedGardenHoldTheKeysInTheirOrder) {
    std::vector<std::string> documents;
    for (const Samples::SampleGarden& garden : Samples::GetSampleGardens()) {
        documents.push_back(SamplePath(garden.name));
    }
    Scene& scene = stage->GetScene();
    scene.New();
    const std::string saved = scratch.Path() + "/saved.qmd";
    ASSERT_TRUE(scene.Save(saved, false));
    documents.push_back(saved);
    for (const std::string& path : documents) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const OrderRead read = ReadInOrder(path);
        EXPECT_TRUE(read.missed.empty()) << path << " misses " << read.missed.size() << " keys, the first "
                                         << (read.missed.empty() ? "" : read.missed.front());
        EXPECT_TRUE(read.qualityAfter) << path;
    }
}

// A block of the order with the movie quality where earlier versions wrote it, or after the others, and
// every value other than a new document's; its lines end as the program's do, in CR LF.
std::string Block(bool qualityInTheMiddle) {
    std::string block = "[Settings]=0\n"
                        "FullScreenRes=1024,768\n"
                        "MovieRes=320,240\n"
                        "MovieCodec=1196444237\n";
    if (qualityInTheMiddle) {
        block += "MovieQuality=40\n";
    }
    block += "ShadowQuality=3\n"
             "RTViewFactors=0.007000,0.004000\n"
             "RTViewWalkHeight=66.000000\n"
             "RTCameraEnabled=1\n"
             "RTCameraIndex=2\n"
             "AutoDim=1\n"
             "AngleSnap=0\n"
             "GridSnap=0\n"
             "GridSize=36.000000\n"
             "AngleSnapSize=0.523599\n"
             "ShowGrid=0\n"
             "AmbientSound=None\n"
             "SoundVolume=55\n"
             "TimeOfDay=4\n"
             "WindAmt=1\n"
             "WildlifeAmt=3\n";
    if (!qualityInTheMiddle) {
        block += "MovieQuality=40\n";
    }
    std::string lines;
    for (const char c : block) {
        lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return lines;
}

TEST_F(SettingsBlockTest, AGardenWithTheMovieQualityInEitherPlaceOpensWithEveryValue) {
    Scene& scene = stage->GetScene();
    scene.New();
    const std::string saved = scratch.Path() + "/new.qmd";
    ASSERT_TRUE(scene.Save(saved, false));
    const std::string text = ReadWholeFile(saved);
    const size_t begin = text.find("[Settings]=0\r\n");
    const size_t end = text.find("[SceneObjects]");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    for (const bool middle : {true, false}) {
        SCOPED_TRACE(middle ? "the movie quality in the middle" : "the movie quality after the others");
        const std::string path = scratch.Path() + (middle ? "/middle.qmd" : "/after.qmd");
        WriteWholeFile(path, text.substr(0, begin) + Block(middle) + text.substr(end));
        scene.New();
        ASSERT_TRUE(scene.Open(path));
        const Settings& settings = *App::Get().GetSettings();
        EXPECT_EQ(settings.fullScreenRes[0], 1024);
        EXPECT_EQ(settings.fullScreenRes[1], 768);
        EXPECT_EQ(settings.movieRes[0], 320);
        EXPECT_EQ(settings.movieRes[1], 240);
        EXPECT_EQ(settings.movieCodec, 1196444237u);
        EXPECT_EQ(settings.movieQuality, 40);
        EXPECT_EQ(settings.shadowQuality, 3);
        EXPECT_FLOAT_EQ(settings.rtViewFactors[0], 0.007f);
        EXPECT_FLOAT_EQ(settings.rtViewFactors[1], 0.004f);
        EXPECT_FLOAT_EQ(settings.rtViewWalkHeight, 66.0f);
        EXPECT_TRUE(settings.rtCameraEnabled);
        EXPECT_EQ(settings.rtCameraIndex, 2);
        // AutoDim follows the document's hidden classes when it opens, so the block's value shows only there.
        EXPECT_FALSE(settings.angleSnap);
        EXPECT_FALSE(settings.gridSnap);
        EXPECT_FLOAT_EQ(settings.gridSize, 36.0f);
        EXPECT_NEAR(settings.angleSnapSize, 0.523599f, 1e-6f);
        EXPECT_FALSE(settings.showGrid);
        EXPECT_EQ(settings.ambientSound, "None");
        EXPECT_EQ(settings.soundVolume, 55);
        EXPECT_EQ(settings.GetTimeOfDayIndex(), 4);
        EXPECT_EQ(settings.windAmt, 1);
        EXPECT_EQ(settings.wildlifeAmt, 3);
    }
}

} // namespace
