// The sample gardens' lightmap charts packed onto sheets as the walkthrough packs them: at every quality,
// for every rectangle, the first fit the atlas finds is the one the plain row-by-row scan finds.
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "SamplePaths.h"

#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "document/Scene.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "render/LightmapPacking.h"
#include "render/MeshLightmapBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<float, 3> TexelSizes{4.0f, 2.0f, 1.0f};

// The lighting pass's visit, keeping the chart sizes of every mesh it is handed at each quality's texel
// size, and lighting nothing.
class ChartRecorder final : public TerrainLightmapBuilder, public MeshLightmapBuilder {
public:
    using Sizes = std::vector<std::pair<int32_t, int32_t>>;

    int32_t GetPass() const override { return LightmapPass::Light; }
    bool IsCancelled() const override { return false; }
    MeshLightmapBuilder* GetMeshBuilder() override { return this; }
    bool IsCountingPass() const override { return false; }
    void AddExpectedCounts(int32_t, int32_t, int32_t) override {}
    const Matrix& GetShadowMatrix() const override { return identity; }
    void AddShadowCasters(const Vec3*, const uint16_t*, int32_t) override {}
    void LightmapMesh(Mesh& mesh, const Matrix& world) override {
        const MeshChartList* charts = mesh.GetCharts();
        if (charts == nullptr || charts->empty() || mesh.GetVertexCount() == 0) {
            return;
        }
        const std::vector<MeshVertex> vertices = mesh.GetVertices();
        const std::vector<uint16_t> indices = mesh.GetIndices();
        for (size_t q = 0; q < TexelSizes.size(); ++q) {
            Sizes sizes;
            for (size_t i = 0; i < charts->size(); ++i) {
                const LightmapChart chart = SetupChart(*charts, int32_t(i), vertices, indices, world, TexelSizes[q]);
                sizes.emplace_back(chart.width, chart.height);
            }
            meshes[q].push_back(sizes);
        }
    }
    void CollectLightsInBox(const BoundingBox&) override {}
    uint32_t LightVertices(const Vec3&, const Vec3&, int32_t, uint32_t) override { return 0; }
    bool LightPoints(const Vec3*, const Vec3*, int32_t, uint32_t*) override { return true; }

    // By quality, the chart sizes of each mesh in the order of the visit.
    std::array<std::vector<Sizes>, TexelSizes.size()> meshes;

private:
    Matrix identity;
};

class SampleChartsTest : public testing::TestWithParam<size_t> {
protected:
    ScratchFolder scratch;
};

TEST_P(SampleChartsTest, TheAtlasFindsThePlainScansFirstFit) {
    const Samples::SampleGarden& garden = Samples::GetSampleGardens()[GetParam()];
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage =
        Samples::SampleStage::Create(BuildPath(), scratch.Path() + "/log.txt", reason);
    ASSERT_NE(stage, nullptr) << reason;
    Scene& scene = stage->GetScene();
    ASSERT_TRUE(scene.Open(SamplePath(garden.name)));
    stage->Settle();
    ChartRecorder recorder;
    scene.LightObjects(&recorder);

    for (size_t q = 0; q < TexelSizes.size(); ++q) {
        // Every chart of a mesh on one sheet: the first that does not fit starts a new sheet for the
        // mesh, where a chart that still does not fit is left out.
        LightmapAtlas atlas;
        int32_t placed = 0;
        for (const ChartRecorder::Sizes& mesh : recorder.meshes[q]) {
            bool moved = false;
            for (size_t i = 0; i < mesh.size();) {
                const auto [w, h] = mesh[i];
                int32_t plainX = -1, plainY = -1, x = -1, y = -1;
                const bool plain = FirstFitByScan(atlas.GetOccupancyMap(), w, h, plainX, plainY);
                ASSERT_EQ(atlas.FindFirstFit(w, h, x, y), plain) << garden.name << ": " << w << " x " << h;
                if (plain) {
                    ASSERT_EQ(std::make_pair(x, y), std::make_pair(plainX, plainY)) << garden.name;
                    Rect r;
                    ASSERT_TRUE(atlas.AllocateRect(w, h, r));
                    ++placed;
                } else if (!moved) {
                    atlas.Clear();
                    moved = true;
                    i = 0;
                    continue;
                }
                ++i;
            }
        }
        EXPECT_GT(placed, 10) << garden.name << " at texel size " << TexelSizes[q];
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleChartsTest, testing::Range<size_t>(0, Samples::GetSampleGardens().size()),
                         [](const testing::TestParamInfo<size_t>& garden) {
                             std::string name = Samples::GetSampleGardens()[garden.param].name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

} // namespace
