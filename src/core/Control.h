// The base of every engine object: the document, the view's engine part, scene objects, effects and
// tools. A control knows its own handle, keeps a list of listener handles and answers the virtual
// operations through which the App and the Scene drive it each frame.
#pragma once

#include "core/Forward.h"
#include "core/Handle.h"

#include <cstdint>
#include <vector>

class Material;
class RenderContext;

// A cursor position in the client coordinates of the viewport window.
struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// An event queued for a control and delivered at the start of the next frame.
struct ControlEvent {
    Handle target;
    int32_t code = 0;
    int32_t value = 0;
};

class Control {
public:
    // Every subclass constructor takes the handle the table chose for it first.
    Control(int32_t index, uint32_t magic) : Index(index), Magic(magic) {}
    virtual ~Control() = default;

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Drawing and the frame: called by the App for its active controls and by the Scene for its objects.
    virtual void Render(RenderContext* context) { (void)context; }
    virtual void Update() {}
    // Called by the render context just before it draws a mesh whose material names this control.
    virtual void PrepareMaterial(RenderContext* context, Material* material) {
        (void)context;
        (void)material;
    }
    // Around a reset of the render device: release device objects, then make them again.
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}

    // Input, offered to the active controls front to back; true means handled, stop passing it on.
    virtual bool OnLButtonDown(const CursorPoint* point) { return Unhandled(point); }
    virtual bool OnLButtonUp(const CursorPoint* point) { return Unhandled(point); }
    virtual bool OnMButtonDown(const CursorPoint* point) { return Unhandled(point); }
    virtual bool OnMButtonUp(const CursorPoint* point) { return Unhandled(point); }
    virtual bool OnRButtonDown(const CursorPoint* point) { return Unhandled(point); }
    virtual bool OnRButtonUp(const CursorPoint* point) { return Unhandled(point); }
    virtual bool OnMouseWheel(int32_t lines) { return Unhandled(&lines); }
    virtual bool OnMouseMove(const CursorPoint* point) { return Unhandled(point); }
    virtual bool OnKeyDown(int32_t key) { return Unhandled(&key); }
    virtual bool OnKeyUp(int32_t key) { return Unhandled(&key); }

    // A queued event posted to this control, and an event broadcast by a control this one listens to.
    virtual void OnQueuedEvent(const ControlEvent* event) { (void)event; }
    virtual void OnSceneEvent(Control* sender, int32_t code, void* data, int32_t size) {
        (void)sender;
        (void)code;
        (void)data;
        (void)size;
    }

    // Kind test: true for the class's own id and, through the base classes, for theirs. Control is
    // abstract and has id 0, so the chain ends with a test against 0.
    virtual bool IsKindOf(int32_t classId) const { return classId == 0; }
    virtual bool IsObject() const { return false; }
    virtual bool IsTerrain() const { return false; }

    // The control's own document keys.
    virtual void Load(Persist* reader) { (void)reader; }
    virtual void Save(Persist* writer) { (void)writer; }

    virtual int32_t GetClassId() const { return 0; }
    virtual const char* GetClassName() const { return "Control"; }

    Handle GetHandle() const { return {Index, Magic}; }

    // Listeners receive OnSceneEvent from Broadcast. Handles that no longer resolve are dropped as
    // the broadcast meets them.
    void AddListener(Handle listener) { listeners.push_back(listener); }
    const std::vector<Handle>& GetListeners() const { return listeners; }
    void Broadcast(int32_t code, void* data, int32_t size);

    // The control's own handle. Magic becomes 0 once the control is queued for deletion, which is what
    // stops every handle to it from resolving.
    int32_t Index;
    uint32_t Magic;

private:
    static bool Unhandled(const void*) { return false; }

    std::vector<Handle> listeners;
};

template <class T> T* ResolveObjectHandle(Handle handle) {
    // Only scene objects answer IsObject; a kind test against Object's id would also accept the Scene,
    // the View and the tools, since every control is of the abstract id 0.
    Control* control = ResolveHandle(handle);
    if (control == nullptr || !control->IsObject()) {
        return nullptr;
    }
    return static_cast<T*>(control);
}
