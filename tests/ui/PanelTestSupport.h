// Helpers of the property panel tests: a headless scene and a main window with the skin and the
// interface font, stand-in scene objects in the slots of real classes whose rows the test sets, and a
// dialog observer that answers the dialogs a row opens.
#pragma once

#include "BarsTestSupport.h"
#include "core/App.h"
#include "document/ControlPointOutline.h"
#include "document/DocumentClasses.h"
#include "document/Object.h"
#include "document/UndoStack.h"
#include "platform/widgets/Dialog.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"
#include "ui/PropDlg.h"
#include "ui/UIFloatGroup.h"
#include "ui/UIGroups.h"
#include "ui/UIHost.h"
#include "ui/UIValueRows.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace panel {

// A scene object whose rows are a table the test fills; it notes its edit brackets and the values
// it is given. Values live in a map from row id to text.
class PanelObject : public Object {
public:
    PanelObject(int32_t index, uint32_t magic) : Object(index, magic) {}

    BoundingBox GetBounds() override { return {}; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}
    ControlPointOutline* GetOutline() override { return hasOutline ? &outline : nullptr; }

    void GetProps(Props& list) override {
        for (Prop row : rows) {
            if (auto it = values.find(row.id); it != values.end()) {
                row.value = it->second;
            }
            list.Add(row);
        }
    }
    void GetPropText(int32_t id, std::string& text, Blob*) override { text = Value(id); }
    // The value a row shows: the one set last, else the row's own.
    std::string Value(int32_t id) const {
        if (auto it = values.find(id); it != values.end()) {
            return it->second;
        }
        for (const Prop& row : rows) {
            if (row.id == id) {
                return row.value;
            }
        }
        return {};
    }
    void SetProp(int32_t id, const char* text, const Blob*) override {
        values[id] = text;
        ++setCount;
        editingWhenSet.push_back(IsEditing());
    }
    void BeginEdit(EditKind kind) override {
        Object::BeginEdit(kind);
        ++begins;
    }
    void EndEdit() override {
        Object::EndEdit();
        ++ends;
    }

    std::vector<Prop> rows;
    std::map<int32_t, std::string> values;
    int begins = 0;
    int ends = 0;
    int setCount = 0;
    std::vector<bool> editingWhenSet;
    bool hasOutline = false;
    ControlPointOutline outline;
};

// Stand-ins in the slots of object classes, so that panels of those classes can be made over them.
#define PANEL_FAKE_CLASS(Name)                                                                                         \
    class Fake##Name : public PanelObject {                                                                            \
    public:                                                                                                            \
        using PanelObject::PanelObject;                                                                                \
        static constexpr int32_t ClassId = ClassIds::Name;                                                             \
        static constexpr const char* ClassName = #Name;                                                                \
        bool IsKindOf(int32_t classId) const override { return classId == ClassId || Object::IsKindOf(classId); }      \
        int32_t GetClassId() const override { return ClassId; }                                                        \
        const char* GetClassName() const override { return ClassName; }                                                \
    };

PANEL_FAKE_CLASS(Rock)
PANEL_FAKE_CLASS(Building)
PANEL_FAKE_CLASS(Deck)
PANEL_FAKE_CLASS(DeckStairs)
PANEL_FAKE_CLASS(Fence)
PANEL_FAKE_CLASS(HeightGrid)
PANEL_FAKE_CLASS(HeightMap)
PANEL_FAKE_CLASS(Path)
PANEL_FAKE_CLASS(Pond)
PANEL_FAKE_CLASS(RealtimeCamera)
PANEL_FAKE_CLASS(Region)
PANEL_FAKE_CLASS(RetWall)
PANEL_FAKE_CLASS(Edging)
PANEL_FAKE_CLASS(RockBorder)
PANEL_FAKE_CLASS(Slope)
PANEL_FAKE_CLASS(Stream)
PANEL_FAKE_CLASS(TreeEditor)
PANEL_FAKE_CLASS(Accessory)
PANEL_FAKE_CLASS(Dimension)
PANEL_FAKE_CLASS(LotBoundary)
PANEL_FAKE_CLASS(Text)

#undef PANEL_FAKE_CLASS

// A host that says which classes have a picture and notes the help topics and commands asked for.
class RecordingHost : public UIHost {
public:
    Platform::Window* GetMainWindow() override { return mainWindow; }
    int32_t GetClassImage(int32_t classId) override {
        auto it = images.find(classId);
        return it == images.end() ? -1 : it->second;
    }
    void ShowHelpTopic(int32_t topic) override { topics.push_back(topic); }
    void RunCommand(int32_t commandId) override { commands.push_back(commandId); }
    void SetUpScreenSaver(const std::string& movieFile) override { screenSaverMovies.push_back(movieFile); }
    void PostNotice(int32_t stringId, const std::string& argument, const std::string& reason) override {
        notices.push_back(std::to_string(stringId) + " " + argument + (reason.empty() ? "" : " | " + reason));
    }

    Platform::Window* mainWindow = nullptr;
    std::map<int32_t, int32_t> images;
    std::vector<int32_t> topics;
    std::vector<int32_t> commands;
    std::vector<std::string> screenSaverMovies;
    std::vector<std::string> notices;
};

class PanelTest : public HeadlessSceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static void Pump() { Platform::TestDriver::Pump(); }
    // A fake object of the class in the scene, with the rows.
    template <class T> T* AddObject(std::vector<Prop> rows, bool select = true) {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        object->rows = std::move(rows);
        scene->AddObject(object, true);
        if (select) {
            object->SetSelected(true);
        }
        return object;
    }
    // Makes the panel's window in the main window and shows it.
    template <class P> P* Show(std::unique_ptr<P>& panel) {
        panel->Create(main);
        panel->Show(Platform::ShowMode::ShowNoActivate);
        Pump();
        return panel.get();
    }
    // The steps that Undo can take back.
    size_t UndoCount() const { return size_t(UndoStack::Get().GetUndoIndex() + 1); }
    // Answers the next dialogs with the function (it gets the dialog, shown).
    void AnswerDialogs(std::function<void(Platform::Dialog&)> answer) { Platform::SetDialogObserver(answer); }
    // The slider x whose position is nearest the one asked for (a narrow slider skips positions).
    static int32_t PointOf(const SkinSlider& slider, int32_t position);

    // Rows of a typical list: title, a section, a number 0..100 (id 5), a text (id 6), a check box
    // (id 7).
    static std::vector<Prop> TypicalRows();

    bars::MainWindow main;
    SkinnedMainWindow skinned;
    std::unique_ptr<DataFileSystem> files;
    std::string savedInstall;
    HeadlessViewWindow viewWindow{800, 600};
    SceneServices services;
    RecordingHost host;
};

} // namespace panel
