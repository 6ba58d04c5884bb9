// Copy, cut and paste of objects through the clipboard's private format.
#include "SceneFixture.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/DocumentClipboard.h"
#include "document/UndoStack.h"
#include "platform/system/SafeFile.h"
#include "platform/window/Clipboard.h"

#include <algorithm>

using namespace fixture;

namespace {

// Comparing floats with == is sound here because the tests use small whole coordinates, which a
// float holds exactly.
std::vector<Text*> TextsAt(Scene& scene, float x) {
    std::vector<Text*> found;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Text) && static_cast<Text*>(object)->position.x == x) {
            found.push_back(static_cast<Text*>(object));
        }
    }
    return found;
}

std::string ClipboardText(const Scene& scene) {
    std::vector<uint8_t> bytes;
    Platform::GetClipboardData(scene.GetClipboardFormat(), bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(SceneTest, CopyPutsTheObjectsOnTheClipboardAndEachPasteAddsASet) {
    EXPECT_EQ(scene->GetClipboardFormat(), "Tessaly Quillmere 102");
    AddText({10, 0, 20}, true);
    AddText({0, 0, 0});
    ASSERT_TRUE(scene->Copy());
    ASSERT_TRUE(scene->CanPaste());
    const std::string text = ClipboardText(*scene);
    // rfind with position 0 can only match at the very start, so a result of 0 means the text
    // begins with these lines.
    EXPECT_EQ(text.rfind("FileVersion=102\r\n[SceneObjects]=0\r\n[Class]=Text\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("FilterCount=0\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Terrain"), std::string::npos); // only the selection travels

    // Taken after the copy, so the difference below counts the pastes alone: one undo command for
    // each.
    const int32_t commands = UndoStack::Get().GetCount();
    scene->Paste();
    scene->Paste();
    EXPECT_EQ(UndoStack::Get().GetCount(), commands + 2);
    // Each paste lies two feet off the copied object in x and z.
    const std::vector<Text*> pasted = TextsAt(*scene, 34);
    // The copied text stood at (10, 0, 20), and the offset is 24 in x and z, giving (34, 0, 44).
    // Both pastes land there because the offset counts from the copied object, not from the
    // previous paste.
    ASSERT_EQ(pasted.size(), 2u);
    for (Text* copy : pasted) {
        EXPECT_EQ(copy->position, Vec3(34, 0, 44));
    }
    // Only the latest paste is selected.
    EXPECT_EQ(scene->CountSelected(false), 1);
    // Exactly one of the two is selected; which one is left open, so the test does not depend on
    // the order of the object list. With the count of 1 above, this also shows that the original
    // lost its selection.
    EXPECT_TRUE(pasted[0]->IsSelected() != pasted[1]->IsSelected());
    // Each undo takes back one paste, and the original at x 10 outlives both.
    App::Get().Undo();
    EXPECT_EQ(TextsAt(*scene, 34).size(), 1u);
    App::Get().Undo();
    EXPECT_TRUE(TextsAt(*scene, 34).empty());
    EXPECT_EQ(TextsAt(*scene, 10).size(), 1u);
}

TEST_F(SceneTest, CopyTakesTheAttachedObjectsAlong) {
    Region* wall = AddRegion({0, 0, 0});
    Text* sign = AddText({7, 0, 7});
    // The sign is attached but not selected, so its record can reach the clipboard only through
    // the wall.
    wall->attached.push_back(sign);
    wall->SetSelected(true);
    ASSERT_TRUE(scene->Copy());
    const std::string text = ClipboardText(*scene);
    EXPECT_NE(text.find("[Class]=Region"), std::string::npos);
    EXPECT_NE(text.find("[Class]=Text"), std::string::npos);
}

TEST_F(SceneTest, CopyAndPasteDoNothingWithoutASelectionOrInPointMode) {
    Text* text = AddText({1, 0, 1}, true);
    scene->SetPointMode(true);
    EXPECT_FALSE(scene->Copy());
    scene->SetPointMode(false);
    // Fills the clipboard while point mode is off, so that the paste below is stopped by the mode
    // and not by an empty clipboard.
    ASSERT_TRUE(scene->Copy());
    scene->SetPointMode(true);
    const int32_t count = scene->GetObjectList().GetCount();
    scene->Paste();
    EXPECT_EQ(scene->GetObjectList().GetCount(), count);
    scene->SetPointMode(false);

    // Objects left out of selection lists are not copied.
    text->SetSelected(false);
    EXPECT_FALSE(scene->Copy());
}

TEST_F(SceneTest, CutRemovesTheSelectionAsOneUndoableCommand) {
    Text* text = AddText({4, 0, 4}, true);
    scene->Cut();
    EXPECT_FALSE(scene->HasObject(text));
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(std::string(App::Get().GetUndoName()), "Cut");
    App::Get().Undo();
    // The pointer taken before the cut is found again: undo puts back the same object rather than
    // a new one read from text.
    EXPECT_TRUE(scene->HasObject(text));
}

TEST_F(SceneTest, DamagedClipboardTextIsRefused) {
    const std::string format = scene->GetClipboardFormat();
    // The first record is a known class and only the second is unknown. The unchanged count below
    // therefore shows that one bad record refuses the whole paste, with no half of it left in the
    // scene.
    const std::string damaged = "FileVersion=102\r\n[SceneObjects]=0\r\n[Class]=Text\r\nIndex=1\r\nMagic=1\r\n"
                                "[Class]=NoSuchThing\r\nIndex=2\r\nMagic=2\r\n";
    const int32_t count = scene->GetObjectList().GetCount();
    for (const std::string& text : {damaged, std::string("FileVersion=7\r\n"), std::string("garbage")}) {
        ASSERT_TRUE(Platform::SetClipboardData(format, std::vector<uint8_t>(text.begin(), text.end())));
        scene->Paste();
        EXPECT_EQ(scene->GetObjectList().GetCount(), count) << text;
    }
    // One message for each of the three refused texts.
    EXPECT_EQ(prompter.texts.size(), 3u);

    // Text of another program is no paste at all.
    Platform::SetClipboardText("[Class]=Text");
    // The words look like a record, but they lie on the clipboard as plain text and not under the
    // scene's private format, which is what counts.
    EXPECT_FALSE(scene->CanPaste());
    scene->Paste();
    // Still three: with nothing to paste, Paste returns without a message, unlike for damaged text
    // in the private format.
    EXPECT_EQ(prompter.texts.size(), 3u);
}

// The copy's text, with its CR LF line ends, reads back whole as a paste reads it; whatever reads the
// clipboard's text (the paste, and its fuzz target) goes through this one reader.
TEST_F(SceneTest, TransferFileOfACopyReadsBackWhole) {
    AddText({10, 0, 20}, true);
    AddText({30, 0, 40}, true);
    ASSERT_TRUE(scene->Copy());
    const std::string text = ClipboardText(*scene);
    ASSERT_NE(text.find("\r\n[Class]=Text\r\n"), std::string::npos);
    const std::string path = ScratchPath("transfer.tmp");
    ASSERT_TRUE(Platform::ReplaceFile(path, text.data(), text.size()));
    SceneObjectList read;
    std::string reason;
    ASSERT_TRUE(ReadTransferFile(path, read, reason)) << reason;
    ASSERT_EQ(read.GetObjects().size(), 2u);
    for (Object* object : read.GetObjects()) {
        EXPECT_STREQ(object->GetClassName(), "Text");
    }
    // Empties the list so that the last check speaks only of what the failed read leaves behind.
    read.Clear();

    // Dropping one byte takes the final LF and leaves its CR, so the last line has no end. The
    // reader must refuse this, since a shortened value could otherwise pass for a whole one.
    const std::string cut = text.substr(0, text.size() - 1);
    ASSERT_TRUE(Platform::ReplaceFile(path, cut.data(), cut.size()));
    EXPECT_FALSE(ReadTransferFile(path, read, reason));
    EXPECT_EQ(reason, "it ends in the middle of a line");
    EXPECT_TRUE(read.GetObjects().empty());
}

TEST_F(SceneTest, PasteSkipsTheGroundAndSkyTheSceneHas) {
    // Three records, of which only the Text may come in. Its first Index and Magic pair is its own
    // handle; the second, -1 and 0, is the null handle, meaning no group.
    const std::string text = "FileVersion=102\r\n[SceneObjects]=0\r\n[Class]=Terrain\r\nIndex=1\r\nMagic=1\r\n"
                             "[Class]=Skybox\r\nIndex=2\r\nMagic=2\r\n[Class]=Text\r\nIndex=3\r\nMagic=3\r\n"
                             "Index=-1\r\nMagic=0\r\nPos=1,2,3\r\nFilterCount=0\r\n";
    ASSERT_TRUE(
        Platform::SetClipboardData(scene->GetClipboardFormat(), std::vector<uint8_t>(text.begin(), text.end())));
    Object* terrain = scene->GetTerrain();
    const int32_t count = scene->GetObjectList().GetCount();
    scene->Paste();
    EXPECT_EQ(scene->GetObjectList().GetCount(), count + 1);
    // The same pointer as before the paste: the scene's own terrain is kept, not replaced by the
    // pasted one.
    EXPECT_EQ(scene->GetTerrain(), terrain);
    ASSERT_EQ(TextsAt(*scene, 25).size(), 1u);
    // Pos=1,2,3 moves by 24 in x and z only: 1 + 24 = 25, 3 + 24 = 27, and the height stays 2.
    EXPECT_EQ(TextsAt(*scene, 25)[0]->position, Vec3(25, 2, 27));
}
