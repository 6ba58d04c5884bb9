// The stored previews of the shipped art: the build's preview step gave every art file a 24-bit 128 x 128
// BMP preview, found art in every art folder by itself and left the program's own files alone.
#include "previews/ArtFolders.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "platform/decode/ImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

TEST(ShippedPreviews, EveryArtFileHasAPreviewOfTheRightSize) {
    const std::vector<Previews::ArtFile> files = Previews::FindArtFiles(BuiltDataPath());
    std::set<std::string> folders;
    size_t models = 0;
    size_t styles = 0;
    for (const Previews::ArtFile& file : files) {
        folders.insert(std::filesystem::path(file.art).parent_path().filename().string());
        models += file.isModel ? 1 : 0;
        // A style file has a picture where its family draws a sample of it (the fences) or where the
        // styles' step pictured it (the ponds and houses).
        const std::string folder = std::filesystem::path(file.art).parent_path().generic_string();
        const bool drawnStyle = folder.ends_with("deck_fence/fence_style") || folder.ends_with("data/pond") ||
                                folder.ends_with("building/style");
        if (file.isStyle && !drawnStyle) {
            continue;
        }
        styles += file.isStyle ? 1 : 0;
        std::ifstream in(file.preview, std::ios::binary);
        ASSERT_TRUE(in.good()) << "no preview of " << file.art;
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(bytes.size(), 30u) << file.preview;
        EXPECT_EQ(24, bytes[28]) << file.preview << ": 24 bits per pixel";
        Platform::Image image;
        ASSERT_TRUE(Platform::DecodeBmp(bytes, image, file.preview.c_str()));
        EXPECT_EQ(128, image.width) << file.preview;
        EXPECT_EQ(128, image.height) << file.preview;
    }
    // The catalogue's folders are all found, models and images alike.
    for (const char* folder : {"plant", "tree", "accessory", "model", "light", "terrain", "region", "picture"}) {
        EXPECT_EQ(1u, folders.count(folder)) << folder;
    }
    EXPECT_GT(models, 50u);
    EXPECT_GT(styles, 21u) << "the fence, pond and house styles";
}

// A model's picture shows the whole model, lit: nothing of it runs out over the picture's edge (a deep
// model, a nozzle on its wide flange or a waterfall with its pool in front, once did), what shows of a
// fountain's nozzle is not a dark silhouette, and a waterfall shows its water.
TEST(ShippedPreviews, ModelsAreSeenWholeAndLit) {
    auto read = [](const std::string& path) {
        Platform::Image image;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(Platform::DecodeBmp(bytes, image, path.c_str())) << path;
        return image;
    };
    auto isBackground = [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; };
    size_t checked = 0;
    for (const Previews::ArtFile& file : Previews::FindArtFiles(BuiltDataPath())) {
        if (!file.isModel) {
            continue;
        }
        const Platform::Image image = read(file.preview);
        if (image.width != 128 || image.height != 128) {
            continue;
        }
        int edge = 0;
        for (int i = 0; i < 128; ++i) {
            edge += !isBackground(image.At(i, 0)) + !isBackground(image.At(i, 127));
            edge += !isBackground(image.At(0, i)) + !isBackground(image.At(127, i));
        }
        EXPECT_LE(edge, 4) << file.art << " runs out of its picture";
        ++checked;
    }
    EXPECT_GT(checked, 50u);
    for (const char* nozzle : {"bell", "trumpet", "cascade", "mist"}) {
        const Platform::Image image = read(BuiltDataPath(std::string("fountain/preview/preview_") + nozzle + ".bmp"));
        double sum = 0.0;
        int count = 0;
        for (uint32_t p : image.pixels) {
            if (!isBackground(p)) {
                sum += 0.3 * double((p >> 16) & 0xFF) + 0.59 * double((p >> 8) & 0xFF) + 0.11 * double(p & 0xFF);
                ++count;
            }
        }
        ASSERT_GT(count, 200) << nozzle;
        EXPECT_GT(sum / count, 85.0) << nozzle << " is a dark silhouette";
    }
    // A waterfall's picture shows its water falling, not the back of its rocks.
    for (const char* fall : {"waterfall1", "waterfall2", "waterfall3"}) {
        const Platform::Image image = read(BuiltDataPath(std::string("waterfall/preview/preview_") + fall + ".bmp"));
        int water = 0;
        for (uint32_t p : image.pixels) {
            const int r = int((p >> 16) & 0xFF);
            const int b = int(p & 0xFF);
            water += !isBackground(p) && b > r + 40 ? 1 : 0;
        }
        EXPECT_GT(water, 60) << fall << " shows no water";
    }
}

TEST(ShippedPreviews, OnlyArtFoldersGetPreviews) {
    const struct {
        const char* folder;
        bool art;
    } cases[] = {
        {"plant", true},
        {"rock/model", true},
        {"building/siding", true},
        {"heightmap", true},
        {"plant/textures", false},
        {"rock/detail", false},
        {"plant/preview", false},
        {"default", false},
        {"ui/skin", false},
        {"skybox", false},
        {"shader", false},
        {"Test", false},
        {"", false},
        {"water/Textures/x", false},
        {"my default", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.art, Previews::IsArtFolder(c.folder)) << c.folder;
    }
    EXPECT_FALSE(std::filesystem::exists(BuiltDataPath("default/preview")));
    EXPECT_FALSE(std::filesystem::exists(BuiltDataPath("plant/textures/preview")));
}

TEST(ShippedPreviews, AnImageAModelWearsSharesNoPreviewWithIt) {
    // A door's model and its texture share a name: the one preview of that name is the model's.
    ScratchFolder scratch;
    for (const char* file : {"building/door/door1.qvm", "building/door/door1.tga", "building/door/door2.TGA",
                             "building/wall/wall1.jpg", "building/wall/wall1.qvm"}) {
        scratch.Write(file, "");
    }
    std::vector<std::string> art;
    for (const Previews::ArtFile& file : Previews::FindArtFiles(scratch.Path())) {
        art.push_back(std::filesystem::relative(file.art, scratch.Path()).generic_string());
    }
    EXPECT_EQ(
        (std::vector<std::string>{"building/door/door1.qvm", "building/door/door2.TGA", "building/wall/wall1.qvm"}),
        art);

    // Nor does any shipped art file share its preview with another.
    std::set<std::string> previews;
    for (const Previews::ArtFile& file : Previews::FindArtFiles(BuiltDataPath())) {
        EXPECT_TRUE(previews.insert(file.preview).second) << file.art;
    }
}

} // namespace
