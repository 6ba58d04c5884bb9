// The property panel's demonstration: a window like the main window with a tool panel and an object
// panel over stand-in objects, which together show all sixteen row types (one section collapsed, the
// object panel taller than its column), and buttons that open each prompt, the progress window, the
// show/hide dialog, the text editor and the movie dialog. A test drives it; a small program shows it.
#pragma once

#include "core/DataFileSystem.h"
#include "document/Object.h"
#include "platform/font/Font.h"
#include "platform/window/Window.h"
#include "ui/PanelColumn.h"
#include "ui/PropDlg.h"
#include "ui/SkinButton.h"
#include "ui/UIHost.h"
#include "ui/UISkin.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Scene;
class SceneServices;

namespace PanelDemo {

// A stand-in pond whose rows show every row type; it keeps the values it is given.
class DemoPond : public Object {
public:
    DemoPond(int32_t index, uint32_t magic);
    static constexpr int32_t ClassId = ClassIds::Pond;
    static constexpr const char* ClassName = "Pond";
    bool IsKindOf(int32_t classId) const override { return classId == ClassId || Object::IsKindOf(classId); }
    int32_t GetClassId() const override { return ClassId; }
    const char* GetClassName() const override { return ClassName; }

    BoundingBox GetBounds() override { return {}; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}
    void GetProps(Props& list) override;
    void GetPropText(int32_t id, std::string& text, Blob*) override;
    void SetProp(int32_t id, const char* text, const Blob*) override { values[id] = text; }

    std::map<int32_t, std::string> values;
};

// What the demonstration needs around it: the data folder of the build, the resources, the skin, the
// interface font and a document with its settings.
class Environment {
public:
    explicit Environment(const std::string& buildFolder);
    ~Environment();
    bool IsReady() const { return ready; }
    Scene* GetScene() const { return scene; }

private:
    bool ready = false;
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<UISkin> skin;
    std::unique_ptr<Platform::Font> font;
    std::unique_ptr<SceneServices> services;
    Scene* scene = nullptr;
};

class DemoWindow : public Platform::Window, public UIHost {
public:
    DemoWindow();
    ~DemoWindow() override;

    bool Create(const Platform::Rect& screen, bool withCaption);
    PropDlg& GetToolPanel() { return *toolPanel; }
    PropDlg& GetObjectPanel() { return *objectPanel; }
    PanelColumn& GetToolColumn() { return *toolColumn; }
    PanelColumn& GetObjectColumn() { return *objectColumn; }
    const std::vector<Object*>& GetObjects() const { return objects; }
    // Opens one of the dialogs: "prompt0", "prompt24", "prompt31", "prompt3", "progress", "showhide",
    // "text", "movie"; the answer of a prompt, else the dialog's result.
    int Open(const std::string& what);
    static const std::vector<std::string>& GetDialogNames();

    // UIHost
    Platform::Window* GetMainWindow() override { return this; }
    int32_t GetClassImage(int32_t classId) override;
    void ShowHelpTopic(int32_t topic) override { helpTopics.push_back(topic); }

    std::vector<int32_t> helpTopics;

protected:
    void OnSize(Platform::Size size) override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;

private:
    void LayoutColumns();

    Props toolTable;
    std::vector<Object*> objects;
    std::unique_ptr<PanelColumn> toolColumn;
    std::unique_ptr<PanelColumn> objectColumn;
    std::unique_ptr<PropDlg> toolPanel;
    std::unique_ptr<PropDlg> objectPanel;
    std::vector<std::unique_ptr<SkinButton>> buttons;
    Platform::Rect toolRect;
    Platform::Rect objectRect;
};

} // namespace PanelDemo
