#include "LandscapeFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/WorkerPool.h"
#include "document/View.h"
#include "geometry/ImageFilter.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "render/RenderContext.h"
#include "support/HeadlessViewWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using fixture::GroundBox;
using fixture::TerrainTest;

namespace {

// A camera at the eye whose view volume takes in the whole default terrain and then some.
RenderContext MakeContext(const Vec3& eye) {
    Matrix view;
    view.SetTranslation(-eye.x, -eye.y, -eye.z);
    Matrix projection = Matrix::Scaling(1.0f / 3000, 1.0f / 3000, 1.0f / 6000);
    projection.SetTranslation(0, 0, 0.5f);
    return RenderContext(Transform(view), projection);
}

class TerrainRenderTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        view = std::make_unique<View>(-1, 0);
        view->SetWindow(&window);
        view->InstallServices();
    }
    void TearDown() override {
        view.reset();
        if (App::Get().GetSettings() != nullptr) {
            App::Get().DeleteSettings();
        }
        TerrainTest::TearDown();
    }

    HeadlessViewWindow window{640, 480};
    std::unique_ptr<View> view;

    // Renders one frame from the eye and returns the strip draws as "vertices triangles".
    std::vector<std::string> RenderFrame(const Vec3& eye = Vec3(1344, 500, -100)) {
        device->calls.clear();
        RenderContext context = MakeContext(eye);
        terrain->Render(&context);
        return device->CallsStartingWith("DrawIndexedStrip");
    }
    // Raises a block in the tile, rough enough for full detail.
    void Roughen(int32_t tx, int32_t ty) {
        float x = tx * 192.0f + 60;
        float z = ty * 192.0f + 60;
        AddBump(GroundBox(x, z, x + 40, z + 40), 16 * 20);
    }
};

long CountOf(const std::vector<std::string>& draws, const std::string& draw) {
    return std::count(draws.begin(), draws.end(), "DrawIndexedStrip " + draw);
}

// Lights every texel with one colour and counts what it is asked.
class FlatLightBuilder : public TerrainLightmapBuilder {
public:
    int32_t GetPass() const override { return pass; }
    bool IsCancelled() const override { return false; }
    bool IsCountingPass() const override { return pass < 2; }
    void AddExpectedCounts(int32_t meshes, int32_t texels, int32_t casters) override {
        expected += meshes + texels + casters;
    }
    void CollectLightsInBox(const BoundingBox& box) override { lightBox = box; }
    uint32_t LightVertices(const Vec3&, const Vec3&, int32_t, uint32_t) override {
        ++lit;
        return 0xFF406080;
    }
    bool LightPoints(const Vec3* points, const Vec3* normals, int32_t count, uint32_t* out) override {
        for (int32_t i = 0; i < count; ++i) {
            out[i] = LightVertices(points[i], normals[i], 1, 0x7FFFFFFF);
        }
        return true;
    }

    int32_t pass = 0;
    int32_t expected = 0;
    int32_t lit = 0;
    BoundingBox lightBox;
};

// Lights the ground west of a line dark and east of it bright, as a long shadow's edge would.
class ShadowEdgeBuilder : public FlatLightBuilder {
public:
    static constexpr uint32_t Shade = 0xFF303030;
    static constexpr uint32_t Sun = 0xFFD0D0D0;
    static constexpr float EdgeX = 1341.0f;
    uint32_t LightVertices(const Vec3& point, const Vec3&, int32_t, uint32_t) override {
        return point.x < EdgeX ? Shade : Sun;
    }
};

} // namespace

TEST_F(TerrainRenderTest, FlatGroundDrawsEveryTileCoarseAndKeepsItsBuffers) {
    terrain->RebuildDirty();
    std::vector<std::string> draws = RenderFrame();
    EXPECT_EQ(CountOf(draws, "25 44"), 14 * 14);
    EXPECT_EQ(CountOf(draws, "16 26"), 4) << "the skirt";
    EXPECT_EQ(draws.size(), 14u * 14u + 4u);
    // The editor draws the outline; the buffers stay with their tiles from frame to frame.
    ASSERT_FALSE(device->lineStrips.empty());
    EXPECT_EQ(device->lineStrips.back().size(), 5u);
    uint8_t index = terrain->GetTile(3, 3).bufferIndex;
    ASSERT_NE(index, NoTileLevel);
    RenderFrame();
    EXPECT_EQ(terrain->GetTile(3, 3).bufferIndex, index);
    EXPECT_EQ(terrain->GetTile(3, 3).bufferLevel, 0);
}

// Back faces are culled, so the skirt shows only when its pieces turn the way the tiles do: along a row
// and then on to the next row, seen from above. Each piece's triangles must have the tiles' turn.
TEST_F(TerrainRenderTest, SkirtFacesUpLikeTheTiles) {
    auto turn = [](const Vec3& origin, const Vec3& alongRow, const Vec3& nextRow) {
        Vec3 a = alongRow - origin;
        Vec3 b = nextRow - origin;
        return a.z * b.x - a.x * b.z; // the y of a x b
    };
    // A tile's first row runs along x and its next row lies further along z.
    const float tileTurn = turn(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1));
    for (int32_t piece = 0; piece < 4; ++piece) {
        const ColorVertex* v = terrain->GetSkirtVertices(piece);
        auto at = [&](int32_t i) { return Vec3(v[i].x, v[i].y, v[i].z); };
        SCOPED_TRACE(piece);
        EXPECT_GT(turn(at(0), at(1), at(4)) * tileTurn, 0.0f);
        EXPECT_GT(turn(at(10), at(11), at(14)) * tileTurn, 0.0f);
    }
}

TEST_F(TerrainRenderTest, RoughTileStitchesToItsCoarseNeighbours) {
    Roughen(5, 5);
    terrain->RebuildDirty();
    ASSERT_EQ(terrain->GetTile(5, 5).detailClass, 2);
    std::vector<std::string> draws = RenderFrame();
    EXPECT_EQ(CountOf(draws, "1089 1916"), 1) << "the interior";
    EXPECT_EQ(CountOf(draws, "1089 62"), 4) << "four seams against level 0";
    EXPECT_EQ(CountOf(draws, "25 44"), 14 * 14 - 1) << "the flat tiles draw whole";
    // Heights changed under a drawn tile: its buffer is refilled with the new surface.
    Roughen(7, 7);
    terrain->RebuildDirty();
    EXPECT_EQ(terrain->GetTile(7, 7).bufferIndex, NoTileLevel);
}

TEST_F(TerrainRenderTest, ManyRoughTilesAllDrawWhileBuffersRecycle) {
    for (int32_t ty = 0; ty < 14; ++ty) {
        for (int32_t tx = 0; tx < 14; ++tx) {
            Roughen(tx, ty);
        }
    }
    terrain->RebuildDirty();
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<std::string> draws = RenderFrame();
        EXPECT_EQ(CountOf(draws, "1089 2172"), 14 * 14) << "frame " << frame;
    }
}

// In the editing views the software device draws a rough tile coarser where even its finest cells would
// cover less than a pixel on the screen, whichever way they face; the test camera looks along z, so the
// cells count by their upright faces. On a larger screen, or on the hardware device, full detail stays.
TEST_F(TerrainRenderTest, SoftwareEditingViewDrawsSubPixelCellsCoarser) {
    Roughen(5, 5);
    terrain->RebuildDirty();
    ASSERT_EQ(terrain->GetTile(5, 5).detailClass, 2);
    struct Case {
        int32_t width, height;
        bool software;
        uint8_t level;
    };
    // At 640 x 480 a full cell (6 units) covers 0.64 x 0.48 pixels and one of level 1 (12 units) under
    // 2 x 2; one of level 0 (48 units) would cover 5 x 4. At 64 x 48 even that is under 2 x 2.
    for (Case c : {Case{6400, 4800, true, 2}, Case{640, 480, true, 1}, Case{64, 48, true, 0}, Case{640, 480, false, 2},
                   Case{64, 48, false, 2}}) {
        device->software = c.software;
        device->SetViewportSize(c.width, c.height);
        RenderFrame();
        EXPECT_EQ(terrain->GetTile(5, 5).wantedLevel, c.level) << c.width << (c.software ? " software" : " hardware");
    }
}

TEST_F(TerrainRenderTest, WalkthroughLevelsFollowTheEyeDistance) {
    Roughen(5, 5);
    terrain->RebuildDirty();
    scene->realtime = true;
    const Vec3 centre(5 * 192 + 99, 0, 5 * 192 + 99);
    struct Case {
        float distance;
        uint8_t level;
    };
    for (Case c : {Case{500, 2}, Case{700, 1}, Case{950, 0}}) {
        RenderFrame(centre + Vec3(0, 0, -c.distance));
        EXPECT_EQ(terrain->GetTile(5, 5).wantedLevel, c.level) << c.distance;
    }
    // The software device draws everything coarse in the walkthrough.
    device->software = true;
    RenderFrame(centre + Vec3(0, 0, -100));
    EXPECT_EQ(terrain->GetTile(5, 5).wantedLevel, 0);
    // No outline in the walkthrough.
    device->lineStrips.clear();
    RenderFrame();
    EXPECT_TRUE(device->lineStrips.empty());
}

TEST_F(TerrainRenderTest, GridAndCompassOnlyInTheTopDownEditorView) {
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(nullptr);
    reader.AddImage(Terrain::CompassTexture, Platform::Image(8, 8, 0xFFFFFFFF));
    terrain->RebuildDirty();
    struct Case {
        int32_t mode;
        bool offscreen;
        bool grid;
        bool compass;
    };
    for (Case c : {Case{View::TopDownMode, false, true, true}, Case{View::PerspectiveMode, false, false, false},
                   Case{View::TopDownMode, true, false, false}}) {
        view->SetViewMode(c.mode);
        device->SetOffscreen(c.offscreen);
        device->lineLists.clear();
        device->screenFans.clear();
        RenderFrame();
        EXPECT_EQ(!device->lineLists.empty(), c.grid) << "mode " << c.mode << " offscreen " << c.offscreen;
        EXPECT_EQ(!device->screenFans.empty(), c.compass) << "mode " << c.mode << " offscreen " << c.offscreen;
    }
    // 2688 / 24 + 1 lines each way, two points a line.
    view->SetViewMode(View::TopDownMode);
    device->SetOffscreen(false);
    device->lineLists.clear();
    device->lineListsOverScene.clear();
    RenderFrame();
    ASSERT_EQ(device->lineLists.size(), 1u);
    EXPECT_EQ(device->lineLists[0].size(), 2u * 2u * 113u);
    // The grid lies at height 0: a device whose lines are hidden by nearer things must draw it over the
    // ground, or raised ground hides it in the plan.
    ASSERT_EQ(device->lineListsOverScene.size(), 1u);
    EXPECT_TRUE(device->lineListsOverScene[0]);
    EXPECT_FALSE(device->GetLinesOverScene());
}

TEST_F(TerrainRenderTest, LightmapIsLitThroughTheBuilderAndDrawnInItsOwnPass) {
    terrain->RebuildDirty();
    RenderFrame();
    FlatLightBuilder builder;
    for (builder.pass = 0; builder.pass < 4; ++builder.pass) {
        terrain->Light(&builder);
    }
    EXPECT_EQ(builder.expected, 256 * 256);
    EXPECT_EQ(builder.lightBox, terrain->GetBounds());
    // Texel rows and columns that map to the outer ring are not lit, then bled in.
    EXPECT_EQ(builder.lit, 255 * 255);
    Texture* lightmap = terrain->GetLightmap();
    ASSERT_NE(lightmap, nullptr);
    EXPECT_EQ(lightmap->GetWidth(), 256);
    {
        TextureLock lock(lightmap, LockRead, 0);
        const auto* texels = reinterpret_cast<const uint32_t*>(lock.GetBits());
        EXPECT_EQ(texels[0] & 0xFFFFFF, 0x406080u);
        EXPECT_EQ(texels[128 * lock.GetPitch() / 4 + 128], 0xFF406080u);
    }
    // The lightmap carries the lighting now: the shading is full and every tile refills.
    EXPECT_EQ(terrain->GetShading(100, 100), 255);
    EXPECT_EQ(terrain->GetTile(3, 3).bufferIndex, NoTileLevel);

    device->calls.clear();
    RenderContext context = MakeContext(Vec3(1344, 500, -100));
    terrain->Render(&context);
    EXPECT_EQ(device->boundTextures[1], lightmap) << "the lightmapped row samples stage 1";
    terrain->RenderLightmapPass(&context);
    std::vector<std::string> rows = device->CallsStartingWith("SelectShader");
    std::erase(rows, "SelectShader 16"); // the outline's lines
    EXPECT_EQ(rows, (std::vector<std::string>{"SelectShader 6", "SelectShader 7"}));
    EXPECT_EQ(device->boundTextures[0], lightmap);

    terrain->ClearLighting();
    EXPECT_EQ(terrain->GetLightmap(), nullptr);
    device->calls.clear();
    terrain->RenderLightmapPass(&context);
    EXPECT_TRUE(device->CallsStartingWith("DrawIndexedStrip").empty());
}

// The bleed fills only the texels that no grid sample lit: a shadow's edge stays one texel wide, lit texels
// keep their own value, and the border takes its neighbours' colour.
TEST_F(TerrainRenderTest, LightmapShadowKeepsItsEdgeThroughTheBleed) {
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(nullptr);
    App::Get().GetSettings()->shadowQuality = 2;
    terrain->RebuildDirty();
    ShadowEdgeBuilder builder;
    for (builder.pass = 0; builder.pass < 4; ++builder.pass) {
        terrain->Light(&builder);
    }
    Texture* lightmap = terrain->GetLightmap();
    ASSERT_NE(lightmap, nullptr);
    ASSERT_EQ(lightmap->GetWidth(), 512);
    TextureLock lock(lightmap, LockRead, 0);
    const int32_t stride = int32_t(lock.GetPitch() / 4);
    const auto* texels = reinterpret_cast<const uint32_t*>(lock.GetBits());
    // Texel rows and columns 0, 1, 510 and 511 map to the grid's outer ring; everything inside was lit.
    for (int32_t y = 0; y < 512; ++y) {
        const uint32_t* row = texels + size_t(y) * size_t(stride);
        const bool borderRow = y < 2 || y > 509;
        int32_t changes = 0;
        for (int32_t x = 0; x < 512; ++x) {
            ASSERT_NE(row[x], BleedKeyColor) << "texel " << x << "," << y << " is left unlit";
            if (borderRow || x < 2 || x > 509) {
                continue;
            }
            ASSERT_TRUE(row[x] == ShadowEdgeBuilder::Shade || row[x] == ShadowEdgeBuilder::Sun)
                << "texel " << x << "," << y << " is blurred: " << std::hex << row[x];
            changes += x > 2 && row[x] != row[x - 1];
        }
        if (!borderRow) {
            ASSERT_EQ(changes, 1) << "row " << y;
        }
    }
}

// The plan view fitted to the lot, as Zoom to Selection leaves it, at the view sizes of a small and a
// large main window: the compass is whole inside the view and small beside the lot.
TEST_F(TerrainRenderTest, TheCompassFitsTheFittedPlanViewAtEveryWindowSize) {
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(nullptr);
    reader.AddImage(Terrain::CompassTexture, Platform::Image(8, 8, 0xFFFFFFFF));
    terrain->RebuildDirty();
    for (const auto& [width, height] : {std::pair{496, 446}, std::pair{935, 815}, std::pair{1600, 400}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        HeadlessViewWindow sized(width, height);
        view->SetWindow(&sized);
        device->SetViewportSize(width, height);
        view->ResetCameras(Vec3(2688, 0, 2688));
        const float ratio = static_cast<float>(std::max(width, height)) / static_cast<float>(std::min(width, height));
        // As far as the plan camera goes.
        const float distance =
            std::min(1344.0f / std::tan(view->GetCamera(View::TopDownMode).fov / 2) * ratio, 15600.0f);
        view->SetCamera(View::TopDownMode, Vec3(1344, distance, 1344), Vec3(1344, 0, 1344));
        device->screenFans.clear();
        RenderContext context(view->GetViewTransform(), view->GetProjection());
        terrain->Render(&context);
        ASSERT_EQ(device->screenFans.size(), 1u);
        const std::vector<ScreenVertex>& compass = device->screenFans[0];
        ASSERT_EQ(compass.size(), 4u);
        for (const ScreenVertex& corner : compass) {
            EXPECT_GE(corner.x, 0.0f);
            EXPECT_LE(corner.x, static_cast<float>(width));
            EXPECT_GE(corner.y, 0.0f);
            EXPECT_LE(corner.y, static_cast<float>(height));
        }
        const float across = compass[1].x - compass[0].x;
        EXPECT_LE(across, std::min(width, height) / 5.0f + 1.0f);
        EXPECT_GT(across, 0.0f);
    }
    view->SetWindow(&window);
}

TEST_F(TerrainRenderTest, RegionPatchRedrawsOnlyTheTilesUnderItsBox) {
    terrain->RebuildDirty();
    RenderFrame();
    device->calls.clear();
    RenderContext context = MakeContext(Vec3(1344, 500, -100));
    // Grid columns and rows 24 .. 41 cross the seam at 32: tiles 0 and 1 each way, and no others.
    terrain->RenderRegionPatch(&context, GroundBox(150, 150, 250, 250), nullptr, nullptr, Matrix(), Matrix());
    EXPECT_EQ(device->CallsStartingWith("SelectShader"), (std::vector<std::string>{"SelectShader 8"}));
    EXPECT_EQ(device->CallsStartingWith("DrawIndexedStrip").size(), 4u);
    // A box with no grid rectangle draws nothing.
    device->calls.clear();
    terrain->RenderRegionPatch(&context, GroundBox(-500, -500, -400, -400), nullptr, nullptr, Matrix(), Matrix());
    EXPECT_TRUE(device->calls.empty());
}

namespace {

class TwoPassDevice : public TestDevice {
public:
    int32_t GetPassCount(int32_t) override { return 2; }
};

} // namespace

TEST_F(TerrainRenderTest, EveryPassOfAShaderDrawsEveryTile) {
    device.reset();
    device = std::make_unique<TwoPassDevice>();
    ASSERT_TRUE(device->Init(nullptr, nullptr));
    Roughen(5, 5);
    terrain->RebuildDirty();
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<std::string> draws = RenderFrame();
        EXPECT_EQ(CountOf(draws, "25 44"), 2 * (14 * 14 - 1)) << "frame " << frame;
        EXPECT_EQ(CountOf(draws, "1089 1916"), 2) << "frame " << frame;
        EXPECT_EQ(CountOf(draws, "16 26"), 2 * 4) << "frame " << frame;
    }
}

namespace {

// Keeps a copy of the vertices of every strip of full detail as the draw finds them.
class VertexCopyingDevice : public TestDevice {
public:
    explicit VertexCopyingDevice(int32_t passCount) : passes(passCount) {}
    int32_t GetPassCount(int32_t) override { return passes; }
    void SetVertexStream16(VertexBuffer* buffer) override {
        TestDevice::SetVertexStream16(buffer);
        stream = buffer;
    }
    void DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) override {
        TestDevice::DrawIndexedStrip(vertexCount, triangleCount);
        if (vertexCount == 1089 && stream != nullptr) {
            const auto* first = reinterpret_cast<const ColorVertex*>(stream->GetData());
            drawn.emplace_back(first, first + vertexCount);
        }
    }
    int32_t passes;
    VertexBuffer* stream = nullptr;
    std::vector<std::vector<ColorVertex>> drawn;
};

} // namespace

// With more rough tiles in view than buffers of full detail, the buffers change hands within the frame and
// the tiles' vertices are filled on the worker pool before the sweep meets them: every draw must still
// find the vertices of its own tile, on one thread and on all, in one pass and in several, frame after
// frame.
TEST_F(TerrainRenderTest, RecycledBuffersHoldTheVerticesOfTheTileDrawn) {
    for (int32_t ty = 0; ty < 14; ++ty) {
        for (int32_t tx = 0; tx < 14; ++tx) {
            Roughen(tx, ty);
        }
    }
    terrain->RebuildDirty();
    struct Case {
        const char* name;
        int32_t threads;
        int32_t passes;
    };
    for (const Case& c : {Case{"one thread", 1, 1}, Case{"all threads", 0, 1}, Case{"one thread, two passes", 1, 2},
                          Case{"all threads, two passes", 0, 2}}) {
        SCOPED_TRACE(c.name);
        WorkerPool::Get().SetThreadCount(c.threads);
        device.reset();
        auto owned = std::make_unique<VertexCopyingDevice>(c.passes);
        VertexCopyingDevice& copying = *owned;
        device = std::move(owned);
        ASSERT_TRUE(device->Init(nullptr, nullptr));
        for (int frame = 0; frame < 2; ++frame) {
            copying.drawn.clear();
            RenderFrame();
            ASSERT_GT(copying.drawn.size(), size_t(TileLevelPoolSize[2])) << "frame " << frame;
            std::vector<ColorVertex> expected(1089);
            for (const std::vector<ColorVertex>& vertices : copying.drawn) {
                const int32_t tx = int32_t(vertices[0].x / 192.0f);
                const int32_t ty = int32_t(vertices[0].z / 192.0f);
                terrain->FillTileVertices(expected.data(), tx, ty, 2);
                ASSERT_EQ(std::memcmp(vertices.data(), expected.data(), expected.size() * sizeof(ColorVertex)), 0)
                    << "frame " << frame << ", tile " << tx << ", " << ty;
            }
        }
    }
    WorkerPool::Get().SetThreadCount(0);
}
