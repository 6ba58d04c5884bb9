/*
 * Pushes document commands onto an undo stack and checks what they do to a small scene when done,
 * undone and redone. Most cases go through one helper that saves the scene as text around push,
 * undo and redo and compares the texts, while a callback looks at details in the done state. The
 * helper ends with the command undone, so what follows it sees the state before the command, with
 * the command still ready to redo. State that needs its own check, such as selections, is read
 * from the objects directly. The last case runs the same cycle through the application's own
 * stack.
 */
#include "document/Command.h"

#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/DocumentStrings.h"
#include "document/Group.h"
#include "document/GroupCommands.h"
#include "document/ObjectCommands.h"
#include "document/SelectionCommands.h"
#include "document/UndoStack.h"
#include "DocumentFixture.h"
#include "geometry/TopDownProjection.h"

#include <functional>

using namespace fixture;

namespace {

// A scene of two regions (one closed square of four points, one open line of three) and a text.
class CommandTest : public testing::Test {
protected:
    // The list starts with three objects, and later counts build on that: pasting two gives 5,
    // removing two gives 1.
    CommandTest() {
        square = Make<Region>();
        square->SetShape({{100, 0, 100}, {300, 0, 100}, {300, 0, 300}, {100, 0, 300}}, true);
        line = Make<Region>();
        line->SetShape({{100, 0, 400}, {200, 0, 400}, {300, 0, 400}}, false);
        text = Make<Text>();
        for (Object* object : std::vector<Object*>{square, line, text}) {
            scene.AddObject(object, true);
        }
    }
    ~CommandTest() override {
        // The stack goes first, so that objects its commands let go of are covered by the flush.
        // Both run in the destructor body, while the scene member is still alive.
        stack.ClearUndo();
        App::Get().FlushDeletes();
    }

    // Makes and pushes the command and checks that undo brings back the document as it was before
    // the command was made, and redo the document as the push left it.
    void ExpectUndoRedoRoundTrip(const std::function<std::unique_ptr<Command>()>& make,
                                 const std::function<void()>& checkDone = {}) {
        // Taken before make runs, so a change made by the command's constructor would also show up
        // as a difference after undo.
        const std::string before = SavedText(scene);
        stack.PushCommand(make());
        const std::string done = SavedText(scene);
        // Runs once, after the push and not after the redo. A failed ASSERT inside the callback
        // leaves just the callback, and the helper goes on.
        if (checkDone) {
            checkDone();
        }
        stack.Undo();
        EXPECT_EQ(SavedText(scene), before);
        stack.Redo();
        EXPECT_EQ(SavedText(scene), done);
        // A second undo shows that redo left the command able to undo again, and leaves the scene
        // in its earlier state for the caller.
        stack.Undo();
        EXPECT_EQ(SavedText(scene), before);
    }

    const TopDownProjection view;
    StandInScene scene;
    // Declared after the scene, so it is destroyed before the scene its commands work on.
    UndoStack stack;
    Region* square = nullptr;
    Region* line = nullptr;
    Text* text = nullptr;
};

} // namespace

TEST_F(CommandTest, StackNamesUndoAndRedoAndCutsTheTail) {
    // With nothing pushed there is no name, undo and redo do nothing, and the index of the last
    // done command is -1.
    EXPECT_EQ(stack.GetUndoName(), nullptr);
    stack.Undo();
    stack.Redo();
    EXPECT_EQ(stack.GetUndoIndex(), -1);

    stack.PushCommand(std::make_unique<SelectCommand>(std::vector<Object*>{}, std::vector<Object*>{text}));
    EXPECT_FALSE(scene.modified); // selections do not modify the document
    EXPECT_TRUE(text->IsSelected());
    // The first list is the selection to go back to, the second the one to make. Undoing both
    // commands therefore goes from line to text to nothing.
    stack.PushCommand(std::make_unique<SelectCommand>(std::vector<Object*>{text}, std::vector<Object*>{line}));
    EXPECT_STREQ(stack.GetUndoName(), "Select");
    EXPECT_EQ(stack.GetRedoName(), nullptr);
    stack.Undo();
    stack.Undo();
    EXPECT_FALSE(text->IsSelected());
    EXPECT_STREQ(stack.GetRedoName(), "Select");
    EXPECT_EQ(scene.tool, ClassIds::MoveTool);

    // Both selections are undone here and lie on the redo side. The push drops them before adding
    // the delete, so the count is 1 and not 3, and there is no redo name.
    stack.PushCommand(std::make_unique<RemoveObjectsCommand>(std::vector<Object*>{text}, StringId::DeleteObjects));
    EXPECT_EQ(stack.GetCount(), 1);
    EXPECT_EQ(stack.GetRedoName(), nullptr);
    EXPECT_TRUE(scene.modified);
    EXPECT_STREQ(stack.GetUndoName(), "Delete");
}

TEST_F(CommandTest, AddObjectRoundTripAndCutOffDeletesTheObject) {
    // Hidden beforehand, so that the check in the done state can tell that the command itself
    // shows the class.
    scene.list.HideClass(ClassIds::Region);
    Region* added = Make<Region>();
    added->SetShape({{0, 0, 0}, {10, 0, 0}}, false);
    // The handle outlives the object. After the cut-off the pointer must not be used, but the
    // handle can still be resolved, and then gives null.
    const Handle handle = added->GetHandle();
    ExpectUndoRedoRoundTrip(
        [&] {
            return std::unique_ptr<Command>(
                std::make_unique<AddObjectCommand>(std::vector<Object*>{text}, added, 1204));
        },
        [&] {
            EXPECT_GE(scene.list.Find(added), 0);
            EXPECT_FALSE(scene.list.IsClassHidden(ClassIds::Region)); // a new kind is shown
            EXPECT_TRUE(added->IsSelected());
        });
    EXPECT_TRUE(text->IsSelected()); // the previous selection is back
    // A new push cuts the undone add off, which deletes the object it made.
    stack.PushCommand(std::make_unique<SelectCommand>(std::vector<Object*>{}, std::vector<Object*>{}));
    EXPECT_EQ(ResolveHandle(handle), nullptr);
}

TEST_F(CommandTest, PasteAndRemoveRoundTrips) {
    // Pasting an object of a hidden class shows the class; undo hides it again.
    scene.list.HideClass(ClassIds::Text);
    // Neither object is in the scene yet; the command adds both, taking the list from 3 to 5.
    Region* a = Make<Region>();
    Text* b = Make<Text>();
    ExpectUndoRedoRoundTrip(
        [&] {
            return std::unique_ptr<Command>(
                std::make_unique<AddObjectsCommand>(std::vector<Object*>{}, std::vector<Object*>{a, b}));
        },
        [&] {
            EXPECT_EQ(scene.list.GetCount(), 5);
            EXPECT_FALSE(scene.list.IsClassHidden(ClassIds::Text));
        });
    EXPECT_TRUE(scene.list.IsClassHidden(ClassIds::Text));
    // The paste is undone, so the list is back at three, and removing square and text leaves just
    // the line. This push also cuts the paste off, so a and b are not used from here on.
    ExpectUndoRedoRoundTrip(
        [&] {
            return std::unique_ptr<Command>(
                std::make_unique<RemoveObjectsCommand>(std::vector<Object*>{square, text}, CommandIds::Cut));
        },
        [&] { EXPECT_EQ(scene.list.GetCount(), 1); });
}

TEST_F(CommandTest, DeletePointsRoundTrip) {
    Region* pentagon = Make<Region>();
    pentagon->SetShape({{0, 0, 0}, {10, 0, 0}, {15, 0, 10}, {5, 0, 15}, {-5, 0, 10}}, true);
    // A value other than the default, so that undo has to bring back more than the point's
    // position.
    pentagon->outline.SetPointSharpness(3, 0.5f);
    scene.AddObject(pentagon, true);
    ExpectUndoRedoRoundTrip(
        [&] {
            // Both indices refer to the outline before the delete. If point 1 went first and 3
            // were then taken literally, the point with id 1004 would go instead of 1003. Five
            // points less two leaves three, the least a closed outline may have.
            return std::unique_ptr<Command>(
                std::make_unique<DeleteCommand>(std::vector<ObjectPointRef>{{pentagon, 3}, {pentagon, 1}}));
        },
        [&] {
            // Ids start at 1000 and stay with their points, so deleting 1 and 3 leaves 1000, 1002
            // and 1004. The count is asserted first because the next checks index up to 2.
            ASSERT_EQ(pentagon->GetPointCount(), 3);
            EXPECT_EQ(pentagon->outline.GetPointId(1), 1002);
            EXPECT_EQ(pentagon->outline.GetPointId(2), 1004);
        });
    // Undo gives the point its old id, not the next free one.
    EXPECT_EQ(pentagon->outline.GetPointId(3), 1003);
    EXPECT_EQ(pentagon->outline.GetPointSharpness(3), 0.5f);
}

TEST_F(CommandTest, DeletingTooManyPointsDeletesTheObject) {
    Region* triangle = Make<Region>();
    triangle->SetShape({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, true);
    Text* fixed = Make<Text>();
    triangle->attached = {fixed};
    scene.AddObject(triangle, true);
    scene.AddObject(fixed, true);
    ExpectUndoRedoRoundTrip(
        [&] {
            // All three points of the closed triangle are named, which leaves too few for an
            // outline, so the whole object is removed. The line loses one of three points and
            // stays, since an open outline may have two.
            return std::unique_ptr<Command>(std::make_unique<DeleteCommand>(
                std::vector<ObjectPointRef>{{triangle, 0}, {triangle, 1}, {triangle, 2}, {line, 0}}));
        },
        [&] {
            EXPECT_LT(scene.list.Find(triangle), 0);
            EXPECT_LT(scene.list.Find(fixed), 0); // its attached object goes too
            EXPECT_EQ(line->GetPointCount(), 2);
        });
    // The same object is back in the scene with its points intact, so the pointer is still good.
    EXPECT_EQ(triangle->GetPointCount(), 3);
}

TEST_F(CommandTest, InsertPointRoundTrip) {
    square->SetSelected(true);
    square->SetPointSelected(0, true);
    // Five pixels beside the middle of the first curve segment.
    const Vec3 nearCurve = square->outline.GetCurve().points[16].Add(Vec3(0, 0, 5));
    ExpectUndoRedoRoundTrip(
        [&] { return std::unique_ptr<Command>(std::make_unique<InsertPointCommand>(square, nearCurve, 0)); },
        [&] {
            // Curves have 32 points for each segment, so curve point 16 is halfway from point 0 to
            // point 1. The new point thus becomes index 1 and takes over the selection.
            EXPECT_EQ(square->GetPointCount(), 5);
            EXPECT_TRUE(square->IsPointSelected(1));
            EXPECT_FALSE(square->IsPointSelected(0));
        });
    EXPECT_TRUE(square->IsPointSelected(0)); // the point selection before is back
    EXPECT_EQ(square->GetPointCount(), 4);
}

TEST_F(CommandTest, SelectPointsRoundTrip) {
    square->SetSelected(true);
    square->SetPointSelected(0, true);
    // The old list must match what is selected now, because undo selects from that list.
    stack.PushCommand(std::make_unique<SelectPointsCommand>(std::vector<ObjectPointRef>{{square, 0}},
                                                            std::vector<ObjectPointRef>{{square, 2}}));
    EXPECT_FALSE(square->IsPointSelected(0));
    EXPECT_TRUE(square->IsPointSelected(2));
    stack.Undo();
    EXPECT_TRUE(square->IsPointSelected(0));
    EXPECT_FALSE(square->IsPointSelected(2));
}

TEST_F(CommandTest, GroupAndUngroupRoundTrips) {
    Group* group = nullptr;
    ExpectUndoRedoRoundTrip(
        [&] {
            auto grouping = std::make_unique<GroupCommand>(std::vector<Object*>{square, text});
            // The group exists as soon as the command is made. Its pointer is taken before the
            // move, after which grouping is empty.
            group = grouping->GetGroup();
            return std::unique_ptr<Command>(std::move(grouping));
        },
        [&] {
            ASSERT_NE(group, nullptr);
            EXPECT_GE(scene.list.Find(group), 0);
            EXPECT_EQ(square->GetGroup(), group->GetHandle());
            EXPECT_FALSE(square->IsTopLevel());
        });
    EXPECT_EQ(square->GetGroup(), NullHandle);
    // The helper left the grouping undone; it is done again here so that the ungroup has a group
    // to take apart.
    stack.Redo();
    ExpectUndoRedoRoundTrip(
        [&] { return std::unique_ptr<Command>(std::make_unique<UngroupCommand>(std::vector<Object*>{group})); },
        [&] {
            EXPECT_LT(scene.list.Find(group), 0);
            EXPECT_EQ(text->GetGroup(), NullHandle);
        });
    // Undoing the ungroup puts the members back under the same group handle.
    EXPECT_EQ(text->GetGroup(), group->GetHandle());
}

TEST_F(CommandTest, AppStackDoesUndoesAndClears) {
    App& app = App::Get();
    // This stack belongs to the application and is shared by all tests, so commands left by an
    // earlier one are dropped first.
    app.ClearUndo();
    EXPECT_EQ(app.GetUndoName(), nullptr);
    app.PushCommand(std::make_unique<SelectCommand>(std::vector<Object*>{}, std::vector<Object*>{text}));
    EXPECT_TRUE(text->IsSelected()); // pushing does the command
    EXPECT_STREQ(app.GetUndoName(), "Select");
    app.Undo();
    EXPECT_FALSE(text->IsSelected());
    EXPECT_STREQ(app.GetRedoName(), "Select");
    app.Redo();
    EXPECT_TRUE(text->IsSelected());
    // The fixture clears its own stack, not this one. Without this call a command pointing at the
    // fixture's objects would stay behind after they are gone.
    app.ClearUndo();
    EXPECT_EQ(app.GetUndoName(), nullptr);
    EXPECT_EQ(app.GetRedoName(), nullptr);
}
