// Models: reading a model file of 100,000 triangles from memory (charts built as loading builds them),
// and picking rays against the loaded model.
#include <benchmark/benchmark.h>

#include "core/MemoryStream.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshRayQuery.h"
#include "render/Model.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Two rolling terrain patches of 160 x 160 vertices, 50,562 triangles each.
constexpr int Side = 160;
// One patch has 160 x 160 = 25,600 vertices, which 16-bit indices can address; a side above 256
// would wrap them. Two patches give 101,124 triangles, just over the 100,000 that BM_ReadModel
// checks for.
constexpr int Patches = 2;

std::unique_ptr<Mesh> Patch(float offsetX) {
    std::vector<MeshVertex> vertices;
    for (int row = 0; row < Side; ++row) {
        for (int column = 0; column < Side; ++column) {
            float x = offsetX + float(column) * 10.0f;
            float z = float(row) * 10.0f;
            // The height stays within 20 units of zero, well inside the span from 500 to -500 that
            // BM_PickModel's rays cover.
            float y = 20.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f);
            vertices.push_back({x, y, z, 0, 1, 0, float(column) / Side, float(row) / Side});
        }
    }
    std::vector<uint16_t> indices;
    for (int row = 0; row + 1 < Side; ++row) {
        for (int column = 0; column + 1 < Side; ++column) {
            uint16_t i = uint16_t(row * Side + column);
            // Two triangles per cell, wound so that they face up like the vertex normals. Cell 0
            // gives 0, 160, 1 and 1, 160, 161.
            for (uint16_t k : {i, uint16_t(i + Side), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + Side),
                               uint16_t(i + Side + 1)}) {
                indices.push_back(k);
            }
        }
    }
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, int32_t(vertices.size()), int32_t(indices.size()),
                                  Material(Color(0.3f, 0.6f, 0.2f, 1), nullptr, 0, true), false);
}

// Built on the first call and then shared, so both benchmarks read the same bytes and neither
// times the building in its loop.
const std::vector<uint8_t>& FileBytes() {
    static const std::vector<uint8_t> bytes = [] {
        Model model("bench.qvm");
        model.InitEmpty();
        for (int p = 0; p < Patches; ++p) {
            auto node = std::make_unique<ModelNode>("patch", &model);
            node->AddMesh(Patch(float(p) * Side * 10.0f));
            model.GetRoot().AddChild(std::move(node));
        }
        MemoryStream stream;
        stream.SetSize(16u << 20);
        model.Write(stream);
        // The copy stops at the write position, which leaves the unused rest of the 16 MiB buffer
        // out of the file.
        return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Tell());
    }();
    return bytes;
}

void BM_ReadModel(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = FileBytes();
    for (auto _ : state) {
        // Stream and model are new in each pass, so reading starts at the first byte and the
        // model's destruction is timed too.
        MemoryStream stream;
        stream.SetData(bytes.data(), uint32_t(bytes.size()));
        Model model("bench.qvm");
        bool read = model.Read(stream);
        benchmark::DoNotOptimize(read);
        // The triangle count catches a read that reports success but loaded too little. The break
        // is needed because SkipWithError does not leave the loop itself.
        if (!read || model.GetTriangleCount() < 100000) {
            state.SkipWithError("the model did not read");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond);

void BM_PickModel(benchmark::State& state) {
    MemoryStream stream;
    stream.SetData(FileBytes().data(), uint32_t(FileBytes().size()));
    Model model("bench.qvm");
    if (!model.Read(stream)) {
        state.SkipWithError("the model did not read");
        return;
    }
    model.GetBounds();
    int64_t hits = 0;
    uint32_t step = 0;
    for (auto _ : state) {
        // Rays straight down over the patches, walking a fixed pattern.
        float x = float((step * 37u) % (Patches * Side * 10u));
        // At step 100 both x and z are 500. The pattern repeats after 3,200 steps. A few rays miss
        // by design: patch 0 ends at x = 1590 and patch 1 starts at 1600.
        float z = float((step * 53u) % (Side * 10u));
        ++step;
        MeshRayQuery query(Vec3(x, 500, z), Vec3(x, -500, z), RayQueryFlags::Objects);
        model.HitTest(query, false);
        hits += query.HasHit() ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    // The lower limit of 1 keeps the divisor from being zero.
    state.counters["hit share"] = benchmark::Counter(double(hits) / double(std::max<int64_t>(1, state.iterations())));
}
BENCHMARK(BM_PickModel)->Unit(benchmark::kMicrosecond);

} // namespace
