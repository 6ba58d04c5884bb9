// The houses' content: six styles of roof, wall, door and window with the defaults the classes name, detail
// textures of mid grey, doors and windows that stand on their bottom centre in front of the wall plane with
// pictures coded only by the alpha codes of trim, glass and opaque paint, and house lights with one light
// marker named after an effect the effect library defines, and glass.
#include "content/Decode.h"
#include "support/TestPaths.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/FileStream.h"
#include "platform/decode/ImageFile.h"
#include "render/DataTextureReader.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts files directly in the folder with exactly this extension, dot included. Textures in
// "building/wall/detail" therefore do not count as walls.
size_t FilesIn(const std::string& folder, const std::string& extension) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(BuiltDataPath(folder))) {
        count += entry.path().extension() == extension ? 1 : 0;
    }
    return count;
}

// Null when the file does not open or the model refuses it. Only the "data\" prefix is added to
// the name; the slashes after it stay as given.
std::unique_ptr<Model> ReadModel(const std::string& relative) {
    auto model = std::make_unique<Model>("data\\" + relative);
    FileStream stream;
    if (!stream.Open(BuiltDataPath(relative).c_str(), "rb") || !model->Read(stream)) {
        return nullptr;
    }
    return model;
}

// The libraries and the data folder, so that models read their materials' textures by name.
class HouseContent : public testing::Test {
protected:
    void SetUp() override {
        App::Get().CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = BuildPath();
        files = std::make_unique<DataFileSystem>(options);
        SetTextureFileReader(&reader);
    }
    // The reader is a member of this fixture, so it is unhooked before anything it may serve is
    // taken down; the libraries follow, then the file system.
    void TearDown() override {
        SetTextureFileReader(nullptr);
        App::Get().DeleteLibraries();
        files.reset();
    }

    std::unique_ptr<DataFileSystem> files;
    DataTextureReader reader;
};

// The mean of the three colour channels over the whole image, with alpha left out: a single texel
// 0xFF7F8081 gives (127 + 128 + 129) / 3 = 128. An image without pixels would divide zero by zero,
// so the caller asserts that it is not empty first.
double MeanGrey(const Platform::Image& image) {
    double sum = 0;
    for (uint32_t p : image.pixels) {
        sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
    }
    return sum / (3.0 * double(image.pixels.size()));
}

} // namespace

TEST_F(HouseContent, SixStylesAndTheDefaultsAreThere) {
    for (const char* file : {"building/roof/roof46.jpg", "building/wall/wall1.tga", "building/door/door1.qvm",
                             "building/window/window1.qvm", "building/light/House Light5.qvm"}) {
        EXPECT_TRUE(fs::exists(BuiltDataPath(file))) << file;
    }
    EXPECT_GE(FilesIn("building/roof", ".jpg"), 6u);
    // A wall picture may be of either type, so the two counts are added before comparing with six.
    EXPECT_GE(FilesIn("building/wall", ".jpg") + FilesIn("building/wall", ".tga"), 6u);
    EXPECT_GE(FilesIn("building/door", ".qvm"), 6u);
    EXPECT_GE(FilesIn("building/window", ".qvm"), 6u);
    // Unlike the limits above this count is exact, so adding a house light means changing it here.
    EXPECT_EQ(FilesIn("building/light", ".qvm"), 3u);
    // The default wall is an opaque TGA.
    Platform::Image wall;
    ASSERT_TRUE(
        Platform::DecodeImage(ContentTest::ReadFile(BuiltDataPath("building/wall/wall1.tga")), "wall1.tga", wall));
    EXPECT_TRUE(std::all_of(wall.pixels.begin(), wall.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }));
    for (const char* detail : {"building/wall/detail/wall_detail.jpg", "building/wall/detail/trim_detail.jpg"}) {
        const Platform::Image image = ContentTest::DecodeJpeg(ContentTest::ReadFile(BuiltDataPath(detail)));
        ASSERT_FALSE(image.IsEmpty()) << detail;
        EXPECT_NEAR(MeanGrey(image), 128.0, 2.0) << detail;
    }
}

TEST_F(HouseContent, DoorsAndWindowsStandInFrontOfTheWallCodedByAlpha) {
    for (const char* kind : {"door", "window"}) {
        const bool door = std::string(kind) == "door";
        // Goes by number, door1 to door6 and window1 to window6, so a gap in the numbering fails
        // even if the folder holds six files. Models numbered above six are not looked at here.
        for (int i = 1; i <= 6; ++i) {
            const std::string name = std::string(kind) + std::to_string(i);
            const std::string file = "building/" + std::string(kind) + "/" + name + ".qvm";
            std::unique_ptr<Model> model = ReadModel(file);
            ASSERT_NE(model, nullptr) << file;
            const BoundingBox box = model->GetBounds();
            // Bottom centre on the wall plane, every part in front of it (towards -Z).
            EXPECT_NEAR(box.min.y, 0.0f, 0.01f) << file;
            // The sum of the two ends is twice the centre, so a box from -18 to 18 gives 0, and
            // the tolerance allows the centre to be off by 0.005.
            EXPECT_NEAR(box.min.x + box.max.x, 0.0f, 0.01f) << file;
            // The rearmost point must stay at least 0.2 in front of the wall plane at z = 0; the
            // 1e-4 takes up rounding in the floats.
            EXPECT_LE(box.max.z, -0.2f + 1e-4f) << file;
            const float height = box.max.y - box.min.y;
            if (door) {
                EXPECT_GE(height, 76.0f) << file;
                EXPECT_LE(height, 92.0f) << file;
            } else {
                EXPECT_GE(height, 36.0f) << file;
                EXPECT_LE(height, 60.0f) << file;
            }
            // The picture: only trim, glass and opaque texels, with trim on all and glass on every window.
            std::vector<Mesh*> meshes;
            model->CollectMeshes(meshes);
            std::set<std::string> textures;
            for (Mesh* mesh : meshes) {
                if (Texture* texture = mesh->material.baseTexture.Get(); texture != nullptr) {
                    textures.insert(texture->GetName());
                }
            }
            // All the textured meshes of a model share one picture. The assertion also makes it
            // valid to take the first element of the set below.
            ASSERT_EQ(textures.size(), 1u) << file;
            // Removes the five characters of "data\", and the next line turns the remaining
            // backslashes into slashes for the path on disk.
            std::string relative = textures.begin()->substr(5);
            std::replace(relative.begin(), relative.end(), '\\', '/');
            EXPECT_TRUE(relative.ends_with(".tga")) << relative;
            Platform::Image picture;
            ASSERT_TRUE(Platform::DecodeImage(ContentTest::ReadFile(BuiltDataPath(relative)), relative, picture))
                << relative;
            EXPECT_LE(std::max(picture.width, picture.height), 512) << relative;
            // Collecting the distinct alphas first means that a wrong value is reported once and
            // not for each texel that has it.
            std::set<uint32_t> alphas;
            for (uint32_t p : picture.pixels) {
                alphas.insert(p >> 24);
            }
            for (uint32_t a : alphas) {
                EXPECT_TRUE(a == 0x60 || a == 0xC0 || a == 0xFF) << relative << " alpha " << a;
            }
            EXPECT_TRUE(alphas.count(0xC0)) << relative << " has no trim";
            // Glass is demanded of windows alone; a door may have it or not, since its alphas have
            // already passed the check against the three codes.
            EXPECT_TRUE(door || alphas.count(0x60)) << relative << " has no glass";
        }
    }
}

TEST_F(HouseContent, HouseLightsMarkOneLightOfAKnownEffectAndHaveGlass) {
    // Takes whatever models the folder holds and would pass over an empty one; that there are
    // three is checked in SixStylesAndTheDefaultsAreThere.
    for (const auto& entry : fs::directory_iterator(BuiltDataPath("building/light"))) {
        if (entry.path().extension() != ".qvm") {
            continue;
        }
        const std::string file = "building/light/" + entry.path().filename().string();
        std::unique_ptr<Model> model = ReadModel(file);
        ASSERT_NE(model, nullptr) << file;
        EXPECT_LE(model->GetBounds().max.z, -0.2f + 1e-4f) << file;
        std::vector<NodeMatch> markers;
        model->FindNodesByPrefix("light_", markers);
        // Must stop the test on a wrong count, because the lines below use the first marker.
        ASSERT_EQ(markers.size(), 1u) << file;
        EXPECT_FALSE(markers[0].node->GetMeshes().empty()) << file;
        // The marker's whole name is used, prefix included: a node "light_a" needs
        // "effect/light_a.txt". Renaming a marker in a model therefore means renaming its effect
        // file as well.
        const std::string effect = "effect/" + markers[0].node->GetName() + ".txt";
        EXPECT_TRUE(fs::exists(BuiltDataPath(effect))) << file << " names " << effect;
        bool glass = false;
        // Visits the root and everything below it, and needs std::function so that it can call
        // itself. Once a name with "glass" in it is found the flag stays set.
        std::function<void(ModelNode&)> visit = [&](ModelNode& node) {
            glass = glass || node.GetName().find("glass") != std::string::npos;
            for (const auto& child : node.GetChildren()) {
                visit(*child);
            }
        };
        visit(model->GetRoot());
        EXPECT_TRUE(glass) << file;
    }
}
