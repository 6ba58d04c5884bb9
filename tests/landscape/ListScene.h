// A scene for the landscape's tests and benchmarks: an object list and the walkthrough flag, installed
// while it lives. It owns what the list holds except the borrowed objects, which it takes out first.
#pragma once

#include "document/SceneHost.h"
#include "document/SceneObjectList.h"

#include <vector>

class ListScene : public SceneHost {
public:
    ListScene() { SetSceneHost(this); }
    ~ListScene() override {
        for (Object* object : borrowed) {
            list.Remove(object);
        }
        list.Clear();
        SetSceneHost(nullptr);
    }

    bool IsPointMode() const override { return pointMode; }
    bool IsRealtime() const override { return realtime; }
    SceneObjectList& GetObjectList() override { return list; }
    void SetSelectionChanged() override {}
    void SetRedraw() override {}
    void SetModified(bool) override {}
    void AddObject(Object* object, bool) override {
        if (object != nullptr && list.Find(object) < 0) {
            list.Add(object);
        }
    }
    void RemoveObject(Object* object, bool) override { list.Remove(object); }
    void DeleteObject(Object* object) override { list.Remove(object); }
    void FlushQueues() override {}
    void DeselectAll() override {}
    void Select(const std::vector<Object*>&) override {}
    void SelectPoints(const std::vector<ObjectPointRef>&) override {}
    void ClearPointSelection() override {}
    void GetSelectedPoints(std::vector<ObjectPointRef>&) override {}
    void SetTool(int32_t) override {}

    SceneObjectList list;
    std::vector<Object*> borrowed;
    bool realtime = false;
    bool pointMode = false;
};
