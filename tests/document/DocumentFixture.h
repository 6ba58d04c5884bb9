// Stand-ins for the document tests: a scene that applies its queues at once, and small scene-object
// classes in the slots of real ones (a shaped object with an outline, a pond, a terrain).
#pragma once

#include "core/App.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/ControlPointOutline.h"
#include "document/EngineClass.h"
#include "document/Object.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixture {

// A shaped object: an outline in world space, a position moved by its transform.
class Region : public Object {
    ENGINE_CLASS(Region, Object)

public:
    Region(int32_t index, uint32_t magic) : Object(index, magic) {}

    BoundingBox GetBounds() override { return BoundsOfPoints(outline.GetCurve().points); }
    Matrix GetTransform() override { return transform; }
    void ApplyTransform(const Matrix& matrix) override { transform = matrix; }
    ControlPointOutline* GetOutline() override { return &outline; }
    bool GetScreenRect(Rect& rect) override { return outline.GetCurveBounds(rect); }
    void OnOutlineChanged() override {
        ++outlineChanges;
        outline.GetCurve().SetSpline(outline.GetLocalPoints(), outline.GetSharpnessValues().data(),
                                     &outline.GetMatrix(), outline.IsClosed(), DrapeMode::None);
    }
    void RayPick(RayQuery& query) override;
    // The objects fixed to the outline: all of them for -1, else the one at the point.
    void CollectAttached(std::vector<Object*>& list, int32_t mode) override {
        for (size_t i = 0; i < attached.size(); ++i) {
            if (mode == -1 || static_cast<size_t>(mode) == i) {
                list.push_back(attached[i]);
            }
        }
    }
    void Save(Persist* writer) override;
    void Load(Persist* reader) override;

    // Sets the outline from world points and builds its curve.
    void SetShape(const std::vector<Vec3>& points, bool closed) {
        outline.Set(Matrix::Identity(), points, nullptr, closed, nullptr);
        OnOutlineChanged();
        outlineChanges = 0;
    }

    ControlPointOutline outline;
    std::vector<Object*> attached;
    Matrix transform;
    int outlineChanges = 0;
    // What RayPick offers: a hit at this distance when it is not negative.
    float pickDistance = -1.0f;
};

class Pond : public Region {
    ENGINE_CLASS(Pond, Region)

public:
    using Region::Region;
};

class Terrain : public Region {
    ENGINE_CLASS(Terrain, Region)

public:
    Terrain(int32_t index, uint32_t magic) : Region(index, magic) { flags |= ObjectFlags::OnePerScene; }
    bool IsTerrain() const override { return true; }
};

// An object without an outline.
class Text : public Object {
    ENGINE_CLASS(Text, Object)

public:
    Text(int32_t index, uint32_t magic) : Object(index, magic) {}
    BoundingBox GetBounds() override { return {position, position}; }
    Matrix GetTransform() override {
        Matrix m;
        m.SetTranslation(position);
        return m;
    }
    void ApplyTransform(const Matrix& matrix) override { position = matrix.GetTranslation(); }
    void Save(Persist* writer) override;
    void Load(Persist* reader) override;

    Vec3 position;
};

// Makes an object of a fixture class through the App's table.
template <class T> T* Make() { return static_cast<T*>(App::Get().CreateControl(T::ClassId)); }
inline void Destroy(Control* control) { App::Get().DestroyControl(control); }

// A scene whose queues apply at once; it counts the flags objects and commands raise.
class StandInScene : public SceneHost {
public:
    StandInScene() { SetSceneHost(this); }
    // The list's objects are destroyed with the scene.
    ~StandInScene() override {
        list.Clear();
        SetSceneHost(nullptr);
    }

    bool IsPointMode() const override { return pointMode; }
    bool IsRealtime() const override { return realtime; }
    SceneObjectList& GetObjectList() override { return list; }
    void SetSelectionChanged() override { ++selectionChanges; }
    void SetRedraw() override { ++redraws; }
    void SetModified(bool modifies) override { modified = modified || modifies; }
    void AddObject(Object* object, bool flush) override;
    void RemoveObject(Object* object, bool flush) override;
    void DeleteObject(Object* object) override;
    void FlushQueues() override {}
    void DeselectAll() override;
    void Select(const std::vector<Object*>& objects) override;
    void SelectPoints(const std::vector<ObjectPointRef>& points) override;
    void ClearPointSelection() override;
    void GetSelectedPoints(std::vector<ObjectPointRef>& points) override;
    void SetTool(int32_t classId) override { tool = classId; }

    SceneObjectList list;
    std::vector<Object*> deleted;
    bool pointMode = false;
    bool realtime = false;
    int selectionChanges = 0;
    int redraws = 0;
    bool modified = false;
    int32_t tool = 0;
};

// The document's objects as saved text: what comparing before and after an undo looks at.
std::string SavedText(const SceneObjectList& list);
inline std::string SavedText(StandInScene& scene) { return SavedText(scene.list); }
// Reads a text into the list; the reader is kept for its handle map.
struct LoadedText {
    explicit LoadedText(const std::string& text);
    MemoryStream stream;
    Persist reader{&stream};
};
bool LoadText(LoadedText& loaded, SceneObjectList& list, std::string* reason = nullptr);
// The text with every stored handle (an "Index" line and its "Magic" line) replaced by the handle of
// the object the reader made for it, or the null handle.
std::string RemapStoredHandles(const std::string& text, const Persist& reader);

} // namespace fixture
