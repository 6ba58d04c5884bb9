// The catalogue of garden objects the generators made: the files the classes name by default are there,
// every model reads whole and stays lean, stands on the ground rather than floating, and wears only
// textures that exist with power-of-two sizes; plants and trees sway, every lamp has exactly one light
// marker with a mesh, the rock-border models lay their rocks along +X for a 12-inch rock, and no lightmap
// chart lies over itself in uv.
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
#include "render/ModelLibrary.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lists one folder's models as paths relative to the data folder, such as "plant/daylily.qvm".
// Subfolders are not entered, so "rock/model" needs a call of its own, and the extension must
// match in lower case. A missing folder makes directory_iterator throw, which fails the test
// instead of letting it pass over an empty list.
std::vector<std::string> ModelsIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(BuiltDataPath(folder))) {
        if (entry.path().extension() == ".qvm") {
            names.push_back(folder + "/" + entry.path().filename().string());
        }
    }
    // directory_iterator promises no order; sorting makes failures come out in the same order on
    // every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the form in which models are named: "plant/daylily.qvm" becomes "data\plant\daylily.qvm".
// The texture check further down undoes the same form to get back to a path on disk.
std::string DataName(std::string relative) {
    for (char& c : relative) {
        if (c == '/') {
            c = '\\';
        }
    }
    return "data\\" + relative;
}

// Gives each test fresh libraries, a data file system on the build folder and a texture reader, so
// that reading a model can also find the textures its materials name.
class CatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        App::Get().CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = BuildPath();
        files = std::make_unique<DataFileSystem>(options);
        SetTextureFileReader(&reader);
    }
    // The reader is unhooked first, because the pointer handed over in SetUp leads to a member
    // that dies with this fixture. Model instances are released while the libraries still exist,
    // and the file system goes last. Models held by a test's own locals are already gone, since
    // this runs after the test body returns.
    void TearDown() override {
        SetTextureFileReader(nullptr);
        ReleaseModelInstances();
        App::Get().DeleteLibraries();
        files.reset();
    }

    // Null stands both for a file that does not open and for one the model refuses, so callers
    // assert on the result before using it. The model is given its data name, while its bytes come
    // straight from the build folder.
    std::unique_ptr<Model> Read(const std::string& relative) {
        auto model = std::make_unique<Model>(DataName(relative));
        FileStream stream;
        if (!stream.Open(BuiltDataPath(relative).c_str(), "rb") || !model->Read(stream)) {
            return nullptr;
        }
        return model;
    }

    // Lives from SetUp to TearDown around the model reads; the tests never call it directly.
    std::unique_ptr<DataFileSystem> files;
    DataTextureReader reader;
};

// A power of two has one bit set, and v & (v - 1) clears the lowest set bit: 64 & 63 is 0, but 96
// & 95 leaves 64. Zero would pass the bit test, so v > 0 keeps it out.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Walks depth first, a parent before its children, and appends to the list without clearing it.
void CollectNames(ModelNode& node, std::vector<std::string>& names) {
    names.push_back(node.GetName());
    for (const auto& child : node.GetChildren()) {
        CollectNames(*child, names);
    }
}

} // namespace

TEST_F(CatalogueTest, TheDefaultsTheClassesNameAreThere) {
    for (const char* file :
         {"accessory/bridge1.qvm", "plant/daylily.qvm", "tree/Leucothoe1.qvm", "rock/model/rock2.qvm",
          "rock/rock30.jpg", "rock/detail/rock_detail.jpg", "plant/detail/plant_detail.jpg", "light/Garden Light1.qvm",
          "rock/rockborder/rock border1.qvm", "rock/rockborder/rock border2.qvm", "picture/tree43.tga"}) {
        EXPECT_TRUE(fs::exists(BuiltDataPath(file))) << file;
    }
    // These are lower limits, so adding models to the catalogue does not break the test, while
    // losing many does.
    EXPECT_GE(ModelsIn("accessory").size(), 10u);
    EXPECT_GE(ModelsIn("plant").size(), 40u);
    EXPECT_GE(ModelsIn("tree").size(), 20u);
    EXPECT_GE(ModelsIn("rock/model").size(), 15u);
    EXPECT_GE(ModelsIn("light").size(), 2u);
    size_t rockTextures = 0;
    size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(BuiltDataPath("rock"))) {
        // The comparison adds 0 or 1. Just the files directly in "rock" are counted, so the detail
        // texture in "rock/detail" does not help to reach the six.
        rockTextures += entry.path().extension() == ".jpg";
    }
    for (const auto& entry : fs::directory_iterator(BuiltDataPath("picture"))) {
        pictures += entry.path().extension() == ".tga";
    }
    EXPECT_GE(rockTextures, 6u);
    EXPECT_GE(pictures, 3u);
}

TEST_F(CatalogueTest, ModelsAreWholeLeanOnTheGroundAndWearTexturesThatExist) {
    // Names are gathered over all the models first and checked afterwards, so a texture shared by
    // many models is decoded once.
    std::set<std::string> textures;
    for (const char* folder : {"accessory", "plant", "tree", "rock/model", "light", "rock/rockborder"}) {
        for (const std::string& file : ModelsIn(folder)) {
            std::unique_ptr<Model> model = Read(file);
            ASSERT_NE(model, nullptr) << file;
            const int triangles = model->GetTriangleCount();
            EXPECT_GT(triangles, 0) << file;
            EXPECT_LE(triangles, 2000) << file << " is not lean";
            const BoundingBox box = model->GetBounds();
            const float height = box.max.y - box.min.y;
            // Standing on its origin: touching the ground, and sunk by no more than a little.
            EXPECT_LE(box.min.y, 1.0f) << file << " floats";
            // The depth allowed grows with the model: one 40 units high may reach down to -0.25 *
            // 40 - 4.5 = -14.5, while a nearly flat one still has about 4.5.
            EXPECT_GE(box.min.y, -0.25f * height - 4.5f) << file << " is sunk";
            std::vector<Mesh*> meshes;
            model->CollectMeshes(meshes);
            for (Mesh* mesh : meshes) {
                // A mesh without a base texture has no file to check, and one whose material is
                // marked solid is left out even if it holds a texture.
                if (Texture* texture = mesh->material.baseTexture.Get(); texture != nullptr && !mesh->material.solid) {
                    textures.insert(texture->GetName());
                }
            }
        }
    }
    for (const std::string& name : textures) {
        // Drops the five characters of "data\" and turns the slashes back, so "data\plant\a.tga"
        // is looked up as "plant/a.tga". The prefix itself is not checked; a name shorter than
        // five characters would make substr throw.
        std::string relative = name.substr(5);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::vector<uint8_t> bytes = ContentTest::ReadFile(BuiltDataPath(relative));
        Platform::Image image;
        ASSERT_TRUE(Platform::DecodeImage(bytes, name, image)) << name;
        EXPECT_TRUE(IsPowerOfTwo(image.width) && IsPowerOfTwo(image.height)) << name;
        EXPECT_LE(std::max(image.width, image.height), 512) << name;
        if (relative.ends_with(".tga")) {
            // A cut-out: clear somewhere, solid somewhere.
            bool clear = false;
            bool solid = false;
            // Alpha is the top byte of a pixel. Both extremes must occur exactly: a picture whose
            // alphas all lie between 1 and 254 fails, as does one that is opaque throughout.
            for (uint32_t p : image.pixels) {
                clear = clear || (p >> 24) == 0;
                solid = solid || (p >> 24) == 255;
            }
            EXPECT_TRUE(clear && solid) << name;
        }
    }
}

TEST_F(CatalogueTest, PlantsAndTreesSwayInTheWind) {
    for (const char* folder : {"plant", "tree"}) {
        for (const std::string& file : ModelsIn(folder)) {
            std::unique_ptr<Model> model = Read(file);
            ASSERT_NE(model, nullptr) << file;
            std::vector<std::string> names;
            CollectNames(model->GetRoot(), names);
            bool sways = false;
            // A std::function rather than a plain lambda, because the body has to call itself by
            // name. One node with a sway other than zero, at any depth, is enough for the whole
            // model.
            std::function<void(ModelNode&)> visit = [&](ModelNode& node) {
                sways = sways || node.GetSway() != 0;
                for (const auto& child : node.GetChildren()) {
                    visit(*child);
                }
            };
            visit(model->GetRoot());
            EXPECT_TRUE(sways) << file;
        }
    }
}

TEST_F(CatalogueTest, EveryLampHasOneLightMarkerWithAMeshAndGlass) {
    for (const std::string& file : ModelsIn("light")) {
        std::unique_ptr<Model> model = Read(file);
        ASSERT_NE(model, nullptr) << file;
        std::vector<NodeMatch> markers;
        model->FindNodesByPrefix("light_", markers);
        // Asserted rather than expected, since the next line indexes the first marker.
        ASSERT_EQ(markers.size(), 1u) << file;
        ASSERT_FALSE(markers[0].node->GetMeshes().empty()) << file;
        std::vector<std::string> names;
        CollectNames(model->GetRoot(), names);
        // The word may stand anywhere in a node's name but must be in lower case: "lamp_glass2"
        // counts, "Glass" does not.
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
            return n.find("glass") != std::string::npos;
        })) << file;
    }
}

TEST_F(CatalogueTest, RockBordersLayTwelveInchRocksAlongPlusX) {
    for (const char* file : {"rock/rockborder/rock border1.qvm", "rock/rockborder/rock border2.qvm"}) {
        std::unique_ptr<Model> model = Read(file);
        ASSERT_NE(model, nullptr) << file;
        // No part of the border may reach behind x = 0, so the row starts at the model's origin
        // and runs one way from it.
        EXPECT_GE(model->GetBounds().min.x, 0.0f) << file;
        std::vector<NodeMatch> rocks;
        model->FindNodesByPrefix("rock", rocks);
        ASSERT_GE(rocks.size(), 5u) << file;
        for (const NodeMatch& rock : rocks) {
            // A node can match the prefix without having a mesh of its own. It still counts toward
            // the five above, but it has no bounds to measure.
            if (rock.node->GetMeshes().empty()) {
                continue;
            }
            BoundingBox box;
            for (const auto& mesh : rock.node->GetMeshes()) {
                // The node's matrix is combined with its parents', so a rock is measured as it
                // lies in the model, with any scale or turn given further up included.
                mesh->AccumulateBounds(rock.node->GetMatrix() * rock.parentMatrix, box);
            }
            // Measured along X alone, the direction the rocks are laid in; the limits leave 4
            // units either side of 12.
            const float across = box.max.x - box.min.x;
            EXPECT_GT(across, 8.0f) << file << " " << rock.node->GetName();
            EXPECT_LT(across, 16.0f) << file << " " << rock.node->GetName();
        }
    }
}

// A lightmap chart is the triangles joined by shared vertices, laid out by their texture coordinates:
// two of its triangles that wind opposite ways in uv lie over each other there (the top and the bottom of
// a stone projected onto one plane), and the later one's light would hide the earlier one's.
TEST_F(CatalogueTest, NoLightmapChartFoldsOverItselfInUv) {
    for (const char* folder : {"accessory", "plant", "tree", "rock/model", "light", "rock/rockborder"}) {
        for (const std::string& file : ModelsIn(folder)) {
            std::unique_ptr<Model> model = Read(file);
            ASSERT_NE(model, nullptr) << file;
            std::vector<Mesh*> meshes;
            model->CollectMeshes(meshes);
            for (Mesh* mesh : meshes) {
                // A mesh without a chart list has nothing to compare and passes.
                const MeshChartList* charts = mesh->GetCharts();
                if (charts == nullptr) {
                    continue;
                }
                const std::vector<MeshVertex> vertices = mesh->GetVertices();
                const std::vector<uint16_t> indices = mesh->GetIndices();
                const size_t triangles = indices.size() / 3;
                for (size_t c = 0; c < charts->size(); ++c) {
                    // A chart records just its first triangle, so it ends where the next one
                    // starts, and the last runs to the end of the mesh. With starts 0, 10 and 25
                    // in a mesh of 40 triangles, chart 1 covers 10 to 24 and chart 2 covers 25 to
                    // 39. This relies on the starts being in ascending order.
                    const size_t end = c + 1 < charts->size() ? (*charts)[c + 1].firstTriangle : triangles;
                    int forward = 0;
                    int backward = 0;
                    for (size_t t = (*charts)[c].firstTriangle; t < end; ++t) {
                        const MeshVertex& a = vertices[indices[t * 3]];
                        const MeshVertex& b = vertices[indices[t * 3 + 1]];
                        const MeshVertex& d = vertices[indices[t * 3 + 2]];
                        // Twice the signed area in uv; its sign tells the winding. Corners (0,0),
                        // (1,0), (0,1) give 1, and swapping the last two gives -1.
                        const float area = (b.u - a.u) * (d.v - a.v) - (d.u - a.u) * (b.v - a.v);
                        // Triangles with almost no area in uv count for neither side, as rounding
                        // could decide their sign.
                        forward += area > 1e-6f;
                        backward += area < -1e-6f;
                    }
                    // A chart that is mirrored as a whole is fine; what fails is a mix of both
                    // windings within one chart.
                    EXPECT_TRUE(forward == 0 || backward == 0) << file << " chart " << c << ": " << forward
                                                               << " triangles one way, " << backward << " the other";
                }
            }
        }
    }
}
