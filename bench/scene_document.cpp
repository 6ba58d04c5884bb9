// Documents of 10,000 placed objects: saving them through the replacing write and opening them
// again, reported as objects per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/App.h"
#include "core/ClassInfo.h"
#include "core/Persist.h"
#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"

namespace {

constexpr int ObjectCount = 10000;

// A placed object with the keys of a typical one: position, angle, colour and model file. Its
// class name is outside the fixed table, so it takes a slot of its own.
class BenchMarker : public Object {
public:
    static constexpr int32_t ClassId = 1000;
    static constexpr const char* ClassName = "BenchMarker";
    BenchMarker(int32_t index, uint32_t magic) : Object(index, magic) {}
    bool IsKindOf(int32_t classId) const override { return classId == ClassId || Object::IsKindOf(classId); }
    int32_t GetClassId() const override { return ClassId; }
    const char* GetClassName() const override { return ClassName; }
    BoundingBox GetBounds() override { return {position, position}; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }
    void Save(Persist* writer) override {
        Object::Save(writer);
        writer->WriteVec3("Pos", position);
        writer->WriteFloat("Angle", angle);
        writer->WriteUInt("Color", colour);
        writer->WriteString("Model", "data\\plants\\shrub_small_round.qvm");
    }
    void Load(Persist* reader) override {
        Object::Load(reader);
        reader->ReadVec3("Pos", position, Vec3());
        reader->ReadFloat("Angle", angle, 0);
        reader->ReadUInt("Color", colour, 0);
        reader->ReadString("Model", model, "");
    }

    Vec3 position;
    float angle = 0.5f;
    uint32_t colour = 0xFF336699u;
    std::string model;
};

ClassInfoOf<BenchMarker> s_marker;

struct Document {
    Document() {
        RegisterDocumentClasses();
        App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        App::Get().CreateSettings(nullptr);
        scene = static_cast<Scene*>(App::Get().CreateControl(ClassIds::Scene));
        scene->New();
        for (int i = 0; i < ObjectCount; ++i) {
            auto* marker = static_cast<BenchMarker*>(App::Get().CreateControlByName(BenchMarker::ClassName));
            marker->position = Vec3(float(i % 100) * 24, 0, float(i / 100) * 24);
            scene->AddObject(marker, false);
        }
        scene->FlushQueues(false);
        char folder[] = "/tmp/scene-bench-XXXXXX";
        path = std::string(mkdtemp(folder)) + "/garden.qmd";
    }
    ~Document() {
        App::Get().DestroyControl(scene);
        App::Get().FlushDeletes();
        std::remove(path.c_str());
        rmdir(path.substr(0, path.rfind('/')).c_str());
    }
    Scene* scene = nullptr;
    std::string path;
};

void BM_SaveDocument(benchmark::State& state) {
    Document document;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.scene->Save(document.path));
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(ObjectCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
    Document document;
    document.scene->Save(document.path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.scene->Open(document.path));
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(ObjectCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
