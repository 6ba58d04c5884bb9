// The pond wizard over the shipped default style: Finish adds the style's objects as one undoable step,
// centred in the garden, with the Move tool chosen; a style of another version or one that does not open
// is refused with its message and adds nothing.
#include "PanelAppFixture.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "document/ClassIds.h"
#include "document/Scene.h"
#include "document/Tool.h"
#include "document/UndoStack.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/water/Pond.h"
#include "objects/water/WaterClasses.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Static.h"
#include "support/ScratchFolder.h"
#include "ui/GardenWizardPages.h"
#include "ui/LotPlacementMap.h"
#include "ui/StyleFile.h"
#include "ui/StyleWizardPages.h"
#include "ui/WizardDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Stands in for the message boxes: it keeps each text and answers at once, so a message raised
// inside a modal dialog does not wait for a user.
class NotingPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    // Read at the moment of each Show, so a test that needs another answer has to set it before it
    // runs the dialog.
    int answer = PromptResult::Ok;
};

class StyleWizardTest : public PanelAppTest {
protected:
    void SetUp() override {
        PanelAppTest::SetUp();
        RegisterWaterClasses();
        RegisterBuildingClasses();
        // The App keeps a pointer to a member of this fixture, so TearDown has to take it back
        // before the fixture is destroyed.
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion. The observer's lambda refers to locals of
        // the finished test, so it must be gone before a later dialog could call it; the prompter
        // goes while the member still exists.
        App::Get().SetPrompter(nullptr);
        Platform::SetDialogObserver(nullptr);
        PanelAppTest::TearDown();
    }
    // The objects that are not the ground's or the sky's own.
    size_t ObjectCount() const {
        size_t count = 0;
        for (Object* object : scene->GetObjectList().GetObjects()) {
            // The whole condition is one bool, so an object adds at most 1 even if it is of more
            // than one of these kinds.
            count += object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Fountain) ||
                     object->IsKindOf(ClassIds::Plant);
        }
        return count;
    }
    NotingPrompter prompter;
};

TEST_F(StyleWizardTest, TheDefaultPondLandsInTheMiddleOfTheGardenAsOneStep) {
    // Both results are later compared with these starting values, so the test does not depend on
    // what the fixture's scene and undo stack already hold.
    const size_t before = ObjectCount();
    const int32_t undoBefore = UndoStack::Get().GetUndoIndex();
    WizardDlg frame(DialogId::Wizard, nullptr, 154);
    PondWelcomePage welcome(&frame);
    PondStylePage style(&frame);
    PondFinishPage finish(&frame);
    frame.AddPage(welcome, 2076);
    frame.AddPage(style, 2077);
    frame.AddPage(finish, 2078);
    std::string styleFile;
    // The observer is called from inside RunModal and plays the user there: from the welcome page
    // to the style page, on to the last page, then Finish. It has to be set before RunModal, which
    // returns only once the dialog has ended.
    Platform::SetDialogObserver([&](Platform::Dialog&) {
        frame.Next();
        // Read while the style page is the current one and before anything is chosen on it, so
        // this is the page's own default.
        styleFile = style.GetStyleFile();
        frame.Next();
        frame.Finish();
    });
    ASSERT_EQ(ControlId::Finish, frame.RunModal());
    EXPECT_EQ(DefaultPondStyle, styleFile);
    EXPECT_TRUE(prompter.texts.empty());
    // Changes waiting in the scene's queues are flushed before the objects are counted, here and
    // again after Undo.
    scene->FlushQueues(Scene::ListenerEvents::Send);
    // The default pond: the pond, its fountain and its plants, all that the style holds of those.
    std::vector<Object*> shipped;
    // The shipped style is loaded a second time as the measure, so the expected number follows the
    // file's contents when the style is changed.
    ASSERT_TRUE(LoadStyleFile(DefaultPondStyle, shipped));
    const size_t styleCount = size_t(std::count_if(shipped.begin(), shipped.end(), [](Object* object) {
        return object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Fountain) ||
               object->IsKindOf(ClassIds::Plant);
    }));
    // These copies are never added to the scene, so the test has to destroy them itself, and only
    // after they have been counted.
    DestroyStyleObjects(shipped);
    // Keeps the next comparison meaningful: with an almost empty style, a wizard that adds nothing
    // could come close to passing.
    EXPECT_GT(styleCount, 5u);
    EXPECT_EQ(before + styleCount, ObjectCount());
    // The index moves by one however many objects the style holds, which is why the single Undo
    // below takes them all away.
    EXPECT_EQ(undoBefore + 1, UndoStack::Get().GetUndoIndex());
    ASSERT_NE(nullptr, scene->GetTool());
    EXPECT_EQ(ClassIds::MoveTool, scene->GetTool()->GetClassId());
    std::vector<Object*> added;
    // Every pond in the scene is taken, not only the new one, so the check on the centre relies on
    // the fixture's garden having no pond that would shift the box.
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Pond)) {
            added.push_back(object);
        }
    }
    BoundingBox box;
    ASSERT_TRUE(GetShapeBounds(added, ClassIds::Pond, ClassIds::Stream, box));
    EXPECT_NEAR(1344, box.GetCenter().x, 1);
    EXPECT_NEAR(1344, box.GetCenter().z, 1);
    App::Get().Undo();
    scene->FlushQueues(Scene::ListenerEvents::Send);
    EXPECT_EQ(before, ObjectCount());
}

TEST_F(StyleWizardTest, AStyleOfAnotherVersionOrMissingLoadsNothing) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Path() + "/data/pond");
    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is read. This text differs from the next in its version, 101 against 102, and must be
    // refused for that.
    std::ofstream(scratch.Path() + "/data/pond/old.sty") << "FileVersion=101\n[SceneObjects]=0\n";
    // The version is the accepted one here, so the refusal has to come from the class that does
    // not exist.
    std::ofstream(scratch.Path() + "/data/pond/bad.sty") << "FileVersion=102\n[SceneObjects]=0\n[Class]=NoSuchThing\n";
    // Version and class are both usable in this one; what is left to refuse is a position that
    // holds nan and inf, which are not finite numbers.
    std::ofstream(scratch.Path() + "/data/pond/nan.sty")
        << "FileVersion=102\n[SceneObjects]=0\n[Class]=Text\nIndex=1\nMagic=1\nIndex=-1\nMagic=0\nPos=nan,0,inf\n"
           "Text=Pond\nFilterCount=0\n";
    DataFileSystem::Options options;
    options.installFolder = scratch.Path();
    // LoadStyleFile is not handed this object, but it has to stay alive through the loop for the
    // paths below to lead into the scratch folder. It is declared after the folder and so is
    // destroyed before it.
    DataFileSystem styles(options);
    struct Case {
        const char* path;
        const char* message;
    };
    // The paths use backslashes although the files were written with forward slashes, so the
    // lookup has to translate them. The file gone.sty is never written, hence its different
    // message.
    for (const Case& c :
         {Case{"data\\pond\\old.sty", "is not a valid water garden"},
          Case{"data\\pond\\bad.sty", "is not a valid water garden"},
          Case{"data\\pond\\nan.sty", "is not a valid water garden"}, Case{"data\\pond\\gone.sty", "Error opening"}}) {
        // Emptied for each case, so that the count of 1 below means one message for this file
        // alone.
        prompter.texts.clear();
        std::vector<Object*> objects;
        EXPECT_FALSE(LoadStyleFile(c.path, objects)) << c.path;
        // A load that fails halfway must hand nothing back, or the caller would be left with
        // objects it does not know it has to destroy.
        EXPECT_TRUE(objects.empty()) << c.path;
        ASSERT_EQ(1u, prompter.texts.size()) << c.path;
        EXPECT_NE(std::string::npos, prompter.texts[0].find(c.message)) << prompter.texts[0];
        EXPECT_NE(std::string::npos, prompter.texts[0].find(c.path)) << prompter.texts[0];
    }
}

// The garden wizard with every default: the pond's outline centred at the middle of the garden, the
// house's a quarter of the way from the front, a fence round the lot, and no step for Undo.
TEST_F(StyleWizardTest, TheGardenWizardBuildsTheDefaultGarden) {
    GardenWizardPages wizard(nullptr);
    WizardDlg& frame = wizard.frame;
    Platform::SetDialogObserver([&](Platform::Dialog&) {
        // Six steps lead from the first page to the one where Finish is pressed. Adding or
        // removing a page of the wizard changes this number.
        for (int i = 0; i < 6; ++i) {
            frame.Next();
        }
        frame.Finish();
    });
    ASSERT_EQ(ControlId::Finish, frame.RunModal());
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(prompter.texts.empty()) << prompter.texts.front();
    std::vector<Object*> ponds;
    std::vector<Object*> buildings;
    int fences = 0;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Pond)) {
            // House and deck go into one list because the wizard places their common outline; the
            // bounds below are taken over both kinds together.
            ponds.push_back(object);
        } else if (object->IsKindOf(ClassIds::Building) || object->IsKindOf(ClassIds::Deck)) {
            buildings.push_back(object);
        } else if (object->IsKindOf(ClassIds::Fence)) {
            ++fences;
        }
    }
    BoundingBox box;
    ASSERT_TRUE(GetShapeBounds(ponds, ClassIds::Pond, ClassIds::Stream, box));
    EXPECT_NEAR(1344, box.GetCenter().x, 6);
    EXPECT_NEAR(1344, box.GetCenter().z, 6);
    ASSERT_TRUE(GetShapeBounds(buildings, ClassIds::Building, ClassIds::Deck, box));
    EXPECT_NEAR(1344, box.GetCenter().x, 6);
    // With its middle at 1344 the garden is 2688 deep, and a quarter of that is 672.
    EXPECT_NEAR(672, box.GetCenter().z, 6);
    EXPECT_EQ(1, fences);
    // An index of -1 means there is nothing to undo. Unlike the pond test this compares with a
    // fixed value, so it relies on the fixture starting with an empty undo stack.
    EXPECT_EQ(-1, UndoStack::Get().GetUndoIndex());
}

// The placement map draws the shipped pond's outline around the pond symbol, and grabs it before the
// fence that lies under it.
TEST_F(StyleWizardTest, TheMapShowsTheShippedPondAndGrabsItFirst) {
    Platform::Window owner;
    ASSERT_TRUE(owner.CreateTopLevel(nullptr, {0, 0, 400, 400}, Platform::WindowStyle::Popup));
    LotPlacementMap map;
    ASSERT_TRUE(map.Create(owner, {0, 0, 300, 300}));
    map.SetLotSize(100, 100);
    map.SetPondStyle(DefaultPondStyle);
    EXPECT_TRUE(prompter.texts.empty());
    EXPECT_FALSE(map.GetBounds(LotPlacementMap::PondSymbol).IsEmpty());
    // The centre is given in the garden's units, not in pixels of the map, so it is compared with
    // the same 1344 as in the wizard tests.
    EXPECT_NEAR(1344, map.GetPondCentre().x, 20);
    // The middle of the 300 by 300 map, where the pond lies over the fence's area; the pond has to
    // win.
    EXPECT_EQ(LotPlacementMap::PondSymbol, map.SymbolAt({150, 150}));
    const Platform::Bitmap drawn = map.Compose();
    // The mask drops the top byte and compares the colour alone. The point is ten pixels above the
    // middle, inside the drawn outline.
    EXPECT_EQ(Platform::MakeRgb(127, 187, 255), drawn.GetPixel(150, 140) & 0xFFFFFF);
    // The map is a child of the owner, so it is destroyed first.
    map.Destroy();
    owner.Destroy();
}

// The welcome and finish pages show their wizard's picture, filling the picture control; the style pages
// have none.
TEST_F(StyleWizardTest, WelcomeAndFinishPagesShowTheWizardsPicture) {
    WizardDlg frame(DialogId::Wizard, nullptr, 153);
    HouseWelcomePage welcome(&frame);
    HouseStylePage style(&frame);
    HouseFinishPage finish(&frame);
    frame.AddPage(welcome, 2081);
    frame.AddPage(style, 2080);
    frame.AddPage(finish, 2079);
    std::vector<std::string> seen;
    // Notes how far the image differs from the control's client area, so "0,0" means that it fills
    // the area exactly. An image 10 pixels too narrow and of the right height would give "-10,0".
    const auto look = [&](WizardPage& page) {
        // The cast gives null both when the page has no such control and when the control is not a
        // Static; either way the page counts as having no picture.
        auto* picture = dynamic_cast<Platform::Static*>(page.GetItem(ControlId::SidePicture));
        if (picture == nullptr) {
            seen.push_back("none");
            return;
        }
        const Platform::Rect area = picture->GetClientRect();
        const Platform::Bitmap& image = picture->GetImage();
        seen.push_back(std::to_string(image.Width() - area.Width()) + "," +
                       std::to_string(image.Height() - area.Height()));
    };
    // Each page is looked at while it is the current one, and the notes are compared only after
    // the dialog has closed.
    Platform::SetDialogObserver([&](Platform::Dialog&) {
        look(welcome);
        frame.Next();
        look(style);
        frame.Next();
        look(finish);
        frame.Cancel();
    });
    // Set before RunModal because the observer, with its Cancel, runs inside that call; the
    // prompter's default answer is Ok, not Yes.
    prompter.answer = PromptResult::Yes;
    frame.RunModal();
    EXPECT_EQ((std::vector<std::string>{"0,0", "none", "0,0"}), seen);
}

} // namespace
