// The pond and house styles as the program ships them: each loads through the wizards' loader without a
// message or a warning, holds what its wizard centres on (water, or a house with its doors, windows and
// deck), joins a garden cleanly, and has a stored preview that shows something.
#include "samples/SampleStage.h"
#include "samples/Styles.h"

#include "LogTrouble.h"

#include "support/Files.h"
#include "support/RecordingPrompter.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/Scene.h"
#include "platform/decode/ImageFile.h"
#include "ui/ArtPreviews.h"
#include "ui/StyleFile.h"
#include "ui/StyleWizardPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

std::string HostPath(std::string dataPath) {
    std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
    return BuildPath(dataPath);
}

size_t CountOf(const std::vector<Object*>& objects, int32_t classId) {
    return size_t(
        std::count_if(objects.begin(), objects.end(), [&](Object* object) { return object->IsKindOf(classId); }));
}

class StyleFilesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        log = scratch.Path() + "/log.txt";
        stage = Samples::SampleStage::Create(BuildPath(), log, reason);
        ASSERT_NE(stage, nullptr) << reason;
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        stage.reset();
    }

    ScratchFolder scratch;
    std::string log;
    std::unique_ptr<Samples::SampleStage> stage;
    RecordingPrompter prompter;
};

TEST_F(StyleFilesTest, EveryStyleLoadsCleanlyAndHoldsWhatItsWizardCentresOn) {
    std::set<std::string> ponds;
    std::set<std::string> houses;
    for (const Samples::StyleLayout& layout : Samples::GetStyleLayouts()) {
        const std::string path = layout.path;
        const bool isHouse = path.starts_with(Samples::HouseStyleFolder);
        (isHouse ? houses : ponds).insert(path);
        const size_t before = ReadWholeFile(log).size();
        Scene& scene = stage->GetScene();
        scene.New();
        std::vector<Object*> objects;
        ASSERT_TRUE(LoadStyleFile(path, objects)) << path;
        EXPECT_TRUE(prompter.texts.empty()) << path << ": " << prompter.texts.front();

        BoundingBox box;
        if (isHouse) {
            EXPECT_TRUE(GetShapeBounds(objects, ClassIds::Building, ClassIds::Deck, box)) << path;
            EXPECT_EQ(1u, CountOf(objects, ClassIds::Building)) << path;
            EXPECT_GE(CountOf(objects, ClassIds::Deck), 1u) << path;
            EXPECT_GE(CountOf(objects, ClassIds::Door), 2u) << path << ": a front and a back door";
            EXPECT_GE(CountOf(objects, ClassIds::Window), 6u) << path;
        } else {
            EXPECT_TRUE(GetShapeBounds(objects, ClassIds::Pond, ClassIds::Stream, box)) << path;
            EXPECT_EQ(1u, CountOf(objects, ClassIds::Pond)) << path;
        }
        // A style holds its own objects only: never a second ground or sky.
        EXPECT_EQ(0u, CountOf(objects, ClassIds::Terrain)) << path;
        EXPECT_EQ(0u, CountOf(objects, ClassIds::Skybox)) << path;
        // In a garden, as the wizard puts it there, every object settles without a complaint.
        for (Object* object : objects) {
            scene.AddObject(object, true);
        }
        stage->Settle();
        const std::vector<std::string> trouble = TroubleLines(ReadWholeFile(log).substr(before));
        EXPECT_TRUE(trouble.empty()) << path << ": " << (trouble.empty() ? "" : trouble.front());

        // The preview the art browser shows for it.
        std::ifstream in(HostPath(PreviewPath(path)), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(bytes.size(), 30u) << path;
        EXPECT_EQ(24, bytes[28]) << path;
        Platform::Image image;
        ASSERT_TRUE(Platform::DecodeBmp(bytes, image, path.c_str()));
        ASSERT_EQ(ArtPreview::Size, image.width);
        ASSERT_EQ(ArtPreview::Size, image.height);
        std::set<uint32_t> colours;
        for (int32_t y = 0; y < image.height; y += 2) {
            for (int32_t x = 0; x < image.width; x += 2) {
                colours.insert(image.At(x, y));
            }
        }
        EXPECT_GT(colours.size(), 300u) << path << ": a view of the style, not a blank picture";
    }
    // The folders hold these styles and no other.
    for (const auto& [folder, expected] :
         {std::pair{Samples::PondStyleFolder, &ponds}, std::pair{Samples::HouseStyleFolder, &houses}}) {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(HostPath(folder))) {
            if (entry.path().extension() == ".sty") {
                found.insert(folder + entry.path().filename().string());
            }
        }
        EXPECT_EQ(*expected, found) << folder;
    }
    EXPECT_EQ(6u, ponds.size());
    EXPECT_EQ(6u, houses.size());
    EXPECT_EQ(1u, ponds.count(DefaultPondStyle));
    EXPECT_EQ(1u, houses.count(DefaultHouseStyle));
}

} // namespace
