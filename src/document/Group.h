// A group binds scene objects so that they are selected, moved, rotated and scaled as one. It keeps
// its members' handles and each member keeps the group's; selecting any member selects the group,
// which selects all its members. Groups nest. A group has no geometry of its own: its bounds and
// screen rectangle are its members'. A group that has lost all its members deletes itself.
#pragma once

#include "document/Object.h"

#include <vector>

class Group : public Object {
    ENGINE_CLASS(Group, Object)

public:
    Group(int32_t index, uint32_t magic);
    ~Group() override;

    // The members become the objects, in order, and are attached.
    void SetMembers(const std::vector<Object*>& objects);
    // Every live member's group becomes this group, or none; the member list itself stays.
    void AttachMembers();
    void DetachMembers();
    const std::vector<Handle>& GetMembers() const { return members; }

    // Drops members that no longer live; with none left, asks the scene to delete the group.
    void Update() override;
    // After Object's keys: "Count", then each member's handle.
    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    void ResolveHandles(Persist* reader) override;
    static constexpr int32_t MaxMembers = 100000;
    void RayPick(RayQuery& query) override { (void)query; }
    bool GetScreenRect(Rect& rect) override;
    // A selected group in no group of its own outlines its members' screen rectangle in white, over the
    // scene; nothing in the walkthrough.
    void Render(RenderContext* context) override;
    BoundingBox GetBounds() override;
    void SetGroup(Handle group) override;
    void SetSelected(bool selected) override;
    // Members move themselves: a selected group's members are selected and moved by the tool.
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix& matrix) override {
        (void)matrix;
        boundsDirty = true;
    }
    void GetProps(Props& list) override;

    static void BuildDefaultProps();
    static Props& GetDefaultProps();
    static ClassInfo& GetClassInfo();
    static void StaticInit() { BuildDefaultProps(); }

private:
    // The members that resolve to live scene objects.
    std::vector<Object*> LiveMembers() const;

    std::vector<Handle> members;
    BoundingBox bounds;
    bool boundsDirty = true;
    // Set while the group walks its members, so that a damaged document whose groups contain
    // themselves (directly or through each other) cannot make the walk recurse without end.
    bool walking = false;
};
