// The Scene's modes and tools: the current tool and its input, the property panel refresh, the
// per-frame update and the scene's drawing.
#include "document/Scene.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Tool.h"

#include <utility>

namespace {

// The object tools and their point-editing twins.
constexpr std::pair<int32_t, int32_t> s_pointTools[] = {
    {ClassIds::MoveTool, ClassIds::SubMoveTool},
    {ClassIds::RotateTool, ClassIds::SubRotateTool},
    {ClassIds::ScaleTool, ClassIds::SubScaleTool},
};

// Help topics when neither the tool nor the panel has one.
constexpr int32_t HelpTopicBusyScene = 635;
constexpr int32_t HelpTopicEmptyScene = 118;

} // namespace

// The tool is not swapped here: the flag makes the next Update run RefreshPanel, which exchanges
// it through SwitchToolForPointMode. Setting the mode it already has asks for nothing.
void Scene::SetPointMode(bool on) {
    if (pointMode != on) {
        pointMode = on;
        panelRefresh = true;
    }
}

// Brings the tool in line with pointMode by looking up its twin. With the mode on, MoveTool
// becomes SubMoveTool; with it off, SubMoveTool becomes MoveTool. A tool outside the table, or one
// already on the right side, stays and gives false.
bool Scene::SwitchToolForPointMode() {
    if (tool == nullptr) {
        return false;
    }
    const int32_t current = tool->GetClassId();
    for (const auto& [objectTool, pointTool] : s_pointTools) {
        if (pointMode && current == objectTool) {
            SetToolOf(pointTool);
            return true;
        }
        if (!pointMode && current == pointTool) {
            SetToolOf(objectTool);
            return true;
        }
    }
    return false;
}

void Scene::DestroyTool() {
    if (tool != nullptr) {
        App::Get().DestroyControl(tool);
        tool = nullptr;
    }
}

// The result is the tool current afterwards, which need not be of the class asked for, and is null
// when the class could not be made or is no tool.
Tool* Scene::SetToolOf(int32_t classId) {
    // The walkthrough keeps its tool: other classes are refused while realtime is set. So
    // StartRealtime sets the flag before it asks for RealtimeTool, and StopRealtime clears it
    // before it asks for MoveTool.
    if (realtime && classId != ClassIds::RealtimeTool) {
        return tool;
    }
    if (tool != nullptr && tool->GetClassId() == classId) {
        tool->SetCursor();
        return tool;
    }
    // Read before DestroyTool clears the pointer; 0 stands for no tool before.
    previousToolClass = tool != nullptr ? tool->GetClassId() : 0;
    DestroyTool();
    Control* control = App::Get().CreateControl(classId);
    tool = dynamic_cast<Tool*>(control);
    // A control that fails the cast is held by nobody else here, so it is destroyed at once and
    // the scene goes on without a tool.
    if (control != nullptr && tool == nullptr) {
        App::Get().Log("Scene::SetTool: class %d is not a tool", classId);
        App::Get().DestroyControl(control);
    }
    if (tool != nullptr) {
        tool->Activate();
        if (tool->RedrawsOnActivate()) {
            panelRefresh = true;
        }
    }
    services->SetViewRedraw();
    services->UpdateUI();
    return tool;
}

// Without a tool the input is answered with false; otherwise the tool's own answer goes back to
// the caller.
bool Scene::ForwardInput(bool (Control::*handler)(const CursorPoint*), const CursorPoint* point) {
    return tool != nullptr && (tool->*handler)(point);
}

bool Scene::ForwardKey(bool (Control::*handler)(int32_t), int32_t value) {
    return tool != nullptr && (tool->*handler)(value);
}

bool Scene::OnLButtonDown(const CursorPoint* point) { return ForwardInput(&Control::OnLButtonDown, point); }
bool Scene::OnLButtonUp(const CursorPoint* point) { return ForwardInput(&Control::OnLButtonUp, point); }
bool Scene::OnMButtonDown(const CursorPoint* point) { return ForwardInput(&Control::OnMButtonDown, point); }
bool Scene::OnMButtonUp(const CursorPoint* point) { return ForwardInput(&Control::OnMButtonUp, point); }
bool Scene::OnRButtonDown(const CursorPoint* point) { return ForwardInput(&Control::OnRButtonDown, point); }
bool Scene::OnRButtonUp(const CursorPoint* point) { return ForwardInput(&Control::OnRButtonUp, point); }
bool Scene::OnMouseMove(const CursorPoint* point) { return ForwardInput(&Control::OnMouseMove, point); }
bool Scene::OnMouseWheel(int32_t lines) { return ForwardKey(&Control::OnMouseWheel, lines); }
bool Scene::OnKeyDown(int32_t key) { return ForwardKey(&Control::OnKeyDown, key); }
bool Scene::OnKeyUp(int32_t key) { return ForwardKey(&Control::OnKeyUp, key); }

void Scene::OnQueuedEvent(const ControlEvent* event) {
    // Code 0 is a tool change with its flag clear: the value names the tool to make current.
    if (event != nullptr && event->code == ToolChangeEventCode) {
        SetToolOf(event->value);
    }
}

void Scene::ShowContextHelp() {
    if (realtime) {
        return;
    }
    int32_t topic = tool != nullptr ? tool->GetHelpTopic() : 0;
    if (topic == 0) {
        topic = services->GetPanelHelpTopic();
    }
    // Neither had a topic, so the object count decides: 3 objects still give the empty scene's
    // topic, 4 give the busy one's.
    if (topic == 0) {
        topic = objects.GetCount() > 3 ? HelpTopicBusyScene : HelpTopicEmptyScene;
    }
    services->ShowHelpTopic(topic);
}

// Chooses the panel from the selected objects whose group index is -1. One class fills the current
// panel or makes a new one; several classes, or none, end point mode. The tool comes last, because
// it depends on the mode settled here.
void Scene::RefreshPanel() {
    if (tool == nullptr || !tool->RedrawsOnActivate()) {
        return;
    }
    std::vector<Object*> selected;
    bool mixed = false;
    for (Object* object : objects.GetObjects()) {
        if (object->IsSelected() && object->GetGroup().Index == -1) {
            // Comparing with the first object is enough: for classes A, A, B the third one sets
            // the flag, and it stays set.
            mixed = mixed || (!selected.empty() && selected.front()->GetClassId() != object->GetClassId());
            selected.push_back(object);
        }
    }
    if (mixed || selected.empty()) {
        SetPointMode(false);
        if (mixed) {
            services->SetMultiSelectionPanel();
        } else {
            services->SetEmptyPanel();
        }
    } else if (!services->UpdatePropertyPanel(selected.front()->GetClassId(), selected)) {
        // Taken out first, because the list is handed over to the new panel and must not be read
        // afterwards.
        Object* first = selected.front();
        services->SetPropertyPanel(first->CreatePropDlg(std::move(selected)));
    }
    // A tool that was just exchanged is not told; only one that stayed hears of the changed
    // selection.
    if (!SwitchToolForPointMode() && tool != nullptr) {
        tool->OnSelectionChanged();
    }
}

// One frame's work, in an order that matters: the panel and the tool are settled first, queued
// events go out before the tool and the objects update, and the objects' frame changes are cleared
// only after the effects or the ground step have run.
void Scene::Update() {
    if (realtime) {
        services->SetViewRedraw();
    } else if (movieRecorder != nullptr) {
        // A movie has just ended.
        FinishMovie();
    }
    if (panelRefresh) {
        RefreshPanel();
        services->SetViewRedraw();
        services->UpdateUI();
        // Cleared last, so that requests raised by RefreshPanel itself, through SetPointMode or
        // SetToolOf, count as served by this pass.
        panelRefresh = false;
    }
    FlushQueues(ListenerEvents::Send);
    if (tool != nullptr) {
        tool->Update();
    }
    objects.UpdateAll();
    if (realtime) {
        effects.UpdateAll();
    } else {
        OfferGroundOfAll();
    }
    objects.ClearFrameChanges();
    if (const Settings* settings = App::Get().GetSettings()) {
        autoSave.Update(*this, *settings);
    }
}

// Draws in layers: objects and effects, then the tool, then the diagnostic lines, then the movie's
// progress. Transparent items are flushed after each of the first three, so that those of one
// layer are drawn before the next begins. During a capture only the objects' layer is drawn,
// without effects or tool.
void Scene::Render(RenderContext* context) {
    objects.RenderAll(context);
    const bool capturing = services->GetCaptureState() == CaptureState::Capturing;
    Settings* settings = App::Get().GetSettings();
    const bool dragging = settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0;
    if (realtime && !capturing && !dragging) {
        effects.RenderAll(context);
    }
    services->FlushTransparent(context);
    if (!capturing) {
        if (tool != nullptr) {
            tool->Render(context);
        }
        services->FlushTransparent(context);
        // A line needs two points, so a single one waits. Drawn points are dropped, which makes
        // them last one frame unless they are added again; during a capture they are kept.
        if (debugPoints.size() >= 2) {
            services->DrawDebugLines(context, debugPoints, debugColours);
            debugPoints.clear();
            debugColours.clear();
        }
    }
    services->FlushTransparent(context);
    if (IsRecordingMovie()) {
        movieRecorder->ShowProgress(context);
    }
}
