// The property panel: what making a panel costs when the selection changes (a panel of 40 rows made
// and shown for the first time), and one step of a slider drag over 200 selected objects (the change
// applied to every object live, then the panel shown again), which must fit well inside a 60 Hz frame.
#include <benchmark/benchmark.h>

#include "core/App.h"
#include "core/ClassInfo.h"
#include "core/DataFileSystem.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/TextFormat.h"
#include "document/DocumentClasses.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "platform/font/Font.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/InterfaceText.h"
#include "ui/PropDlg.h"
#include "ui/UISkin.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Forty rows of every kind the panel shows most: numbers, check boxes, choices, colours, texts,
// labels and buttons, in four sections.
std::vector<Prop> FortyRows() {
    std::vector<Prop> rows{Prop(0, "Edit Rock", PropType::PropTitle)};
    // Counting starts at 10 to stay clear of the title's 0 and the section headings' 1 to 4. A
    // section uses nine ids, so the four take 10 to 45 and the closing rows 46 to 48. Id 10 is the
    // first Length row, the one BenchRock stores and the slider benchmark drags.
    int32_t id = 10;
    for (int section = 0; section < 4; ++section) {
        rows.push_back(Prop(1 + section, "Section", PropType::PropGroup, section < 3 ? "1" : ""));
        for (int i = 0; i < 5; ++i) {
            rows.push_back(MakeFloatProp(id++, UnitKind::Length, 12.0f * float(i), 0, 0.0f, 600.0f, "Length"));
        }
        rows.push_back(MakeChoiceProp(id++, 1, "Check", PropType::PropCheckbox));
        rows.push_back(MakeIntProp(id++, 1, PropType::PropChoice, "Kind,One,Two,Three"));
        rows.push_back(MakeColorProp(id++, 0xFF408020u, PropType::PropColor, "Colour"));
        rows.push_back(Prop(id++, "name", PropType::PropString, "Name"));
    }
    rows.push_back(Prop(id++, "96 sq ft", PropType::PropStatic, "Area"));
    rows.push_back(Prop(id++, "Apply", PropType::PropButton));
    rows.push_back(Prop(id++, "Reset", PropType::PropButton, "1"));
    return rows;
}

// An object without geometry: its bounds are empty, its transform is the identity and moves are
// ignored. Its only state is the text of row 10, which GetProps puts into the rows, GetPropText
// returns and SetProp replaces.
class BenchRock : public Object {
public:
    BenchRock(int32_t index, uint32_t magic) : Object(index, magic) {}
    static constexpr int32_t ClassId = ClassIds::Rock;
    static constexpr const char* ClassName = "Rock";
    bool IsKindOf(int32_t classId) const override { return classId == ClassId || Object::IsKindOf(classId); }
    int32_t GetClassId() const override { return ClassId; }
    const char* GetClassName() const override { return ClassName; }
    BoundingBox GetBounds() override { return {}; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}
    void GetProps(Props& list) override {
        // The row is a copy and the list is built anew on every call, so the cost of building it
        // is part of whatever asks an object for its properties.
        for (Prop row : FortyRows()) {
            if (row.id == 10) {
                row.value = value;
            }
            list.Add(row);
        }
    }
    void GetPropText(int32_t id, std::string& text, Blob*) override { text = id == 10 ? value : std::string(); }
    void SetProp(int32_t id, const char* text, const Blob*) override {
        if (id == 10) {
            value = text;
            ++s_sets;
        }
    }
    std::string value = "0.000000";
    // Shared by all the rocks, it counts the changes that reached row 10. The slider benchmark
    // reads it and sets it back to zero.
    static inline int64_t s_sets = 0;
};

// Nothing refers to this by name; it is here for what its constructor does at start-up, before the
// fixture asks the App for a Rock and casts the result to BenchRock.
ClassInfoOf<BenchRock> s_rockInfo;

struct PanelFixture {
    PanelFixture() {
        // Must come before InitWindowing, since SDL reads the variable when its video starts. The
        // final 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DataFileSystem::Options options;
        options.installFolder = std::string(QM_DATA_DIR) + "/..";
        files = std::make_unique<DataFileSystem>(options);
        Platform::InitWindowing();
        skin = std::make_unique<UISkin>();
        font = Platform::Font::Create("MS Shell Dlg", 8);
        // Only a plain pointer is handed over; the fixture's font member keeps the font alive.
        SetInterfaceFont(font.get());
        main.CreateTopLevel(nullptr, {0, 0, 1024, 768}, Platform::WindowStyle::Popup | Platform::WindowStyle::Visible);
        skin->SetMainWindow(&main);
        App& app = App::Get();
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        app.CreateSettings(nullptr);
        RegisterDocumentClasses();
        scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        scene->SetServices(&services);
        scene->InstallServices();
        for (const Prop& row : FortyRows()) {
            table.Add(row);
        }
        for (int i = 0; i < 200; ++i) {
            // The cast is unchecked, so ClassIds::Rock has to create a BenchRock here and not
            // another class registered under that id.
            auto* rock = static_cast<BenchRock*>(app.CreateControl(ClassIds::Rock));
            scene->AddObject(rock, true);
            rock->SetSelected(true);
            rocks.push_back(rock);
        }
    }

    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<UISkin> skin;
    std::unique_ptr<Platform::Font> font;
    Platform::Window main;
    SceneServices services;
    Scene* scene = nullptr;
    Props table;
    std::vector<Object*> rocks;
};

// Built on the first call, outside the timed loops, and kept until the program exits. Both
// benchmarks work on the same window, scene and rocks, so what one leaves changed the other sees.
PanelFixture& Fixture() {
    static PanelFixture fixture;
    return fixture;
}

void BM_CreatePanelOf40Rows(benchmark::State& state) {
    PanelFixture& fixture = Fixture();
    for (auto _ : state) {
        auto panel = std::make_unique<PropDlg>(&fixture.table, ClassIds::Rock);
        panel->Create(fixture.main);
        panel->Show(Platform::ShowMode::ShowNoActivate);
        panel->Refresh();
        benchmark::DoNotOptimize(panel.get());
        // Destroying the panel is left out of the time. It happens before the next pass, so two
        // panels never exist at once.
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreatePanelOf40Rows)->Unit(benchmark::kMillisecond);

void BM_SliderDragStepOver200Objects(benchmark::State& state) {
    PanelFixture& fixture = Fixture();
    // Made from the 200 rocks, not from the fixture's table, so a change in the panel has objects
    // to go to.
    auto panel = std::make_unique<PropDlg>(fixture.rocks);
    panel->Create(fixture.main);
    panel->Show(Platform::ShowMode::ShowNoActivate);
    // Handles the messages left from creating and showing the panel, so that they do not fall into
    // the first timed step.
    Platform::PumpPendingMessages();
    int step = 0;
    for (auto _ : state) {
        // One move of the thumb: a change that is not final, applied to every object, then shown.
        panel->OnControl(10, FormatFloat(float(1 + step % 500)), false);
        // The values run from 1 to 500 and start again, inside the row's range of 0 to 600.
        // Neighbouring steps always differ, so no step repeats the value before it.
        ++step;
    }
    // Ends the drag with a final change back to zero. It comes after the timing but before the
    // counter is read, so its changes are included in the figure per step.
    panel->OnControl(10, FormatFloat(0.0f), true);
    panel.reset();
    App::Get().ClearUndo();
    state.counters["changes per step"] = double(BenchRock::s_sets) / double(state.iterations());
    // The library may call this function several times with different iteration counts; without
    // the reset, earlier changes would be counted again.
    BenchRock::s_sets = 0;
}
BENCHMARK(BM_SliderDragStepOver200Objects)->Unit(benchmark::kMicrosecond);

} // namespace
