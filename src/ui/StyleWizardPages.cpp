// The pages of the pond and house wizards.
#include "ui/StyleWizardPages.h"

#include "core/App.h"
#include "core/StringTable.h"
#include "document/ClassIds.h"
#include "document/ObjectCommands.h"
#include "document/Scene.h"
#include "document/View.h"
#include "objects/landscape/Terrain.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Static.h"
#include "platform/window/WaitCursor.h"
#include "ui/SkinBitmap.h"
#include "ui/StyleFile.h"
#include "ui/WizardDlg.h"

#include <memory>

namespace {

// The middle of the 2688 x 2688 garden, at the ground.
const Vec3 GardenMiddle{1344, 0, 1344};

} // namespace

// Builds the pond and house wizards from three kinds of page: one with a caption, one that chooses
// a style and one that finishes. The pages meet through the owning wizard: the finish page asks it
// for the page at index 1, so the choice page has to stand there. Finishing loads the chosen file,
// measures its main shapes, adds the objects and moves them to the garden's middle. The classes at
// the end only supply the templates, strings, pictures, variants and object classes.
CaptionPage::CaptionPage(int32_t pageTemplate, Platform::Window* parent, int32_t caption, int32_t picture)
    : WizardPage(pageTemplate, parent), captionString(caption), sidePicture(picture) {}

bool CaptionPage::OnCreated() {
    if (!WizardPage::OnCreated()) {
        return false;
    }
    // Zero stands for no picture, which is what the choice page gets from the default argument.
    if (sidePicture != 0) {
        if (auto* control = dynamic_cast<Platform::Static*>(GetItem(ControlId::SidePicture))) {
            control->SetImage(SkinBitmap(sidePicture, {}, 0));
        }
    }
    return true;
}

void CaptionPage::OnSetActive() {
    // The caption belongs to the wizard and not to the page, so each page sets it anew on becoming
    // active.
    if (GetOwner() != nullptr) {
        GetOwner()->SetCaption(LoadString(captionString));
    }
}

StyleChoicePage::StyleChoicePage(int32_t pageTemplate, Platform::Window* parent, int32_t caption,
                                 StylePicture::Variant variant, std::string file)
    : CaptionPage(pageTemplate, parent, caption), picture(variant), defaultFile(std::move(file)) {}

bool StyleChoicePage::OnInitDialog() {
    picture.CreateAtPlaceholder(*this, ControlId::StylePlaceholder, PictureId);
    picture.SetFile(defaultFile);
    UpdateFromControls();
    return true;
}

void StyleChoicePage::OnLButtonDown(const Platform::MouseEvent& mouse) {
    // The picture hands its clicks on as a press at its centre.
    if (picture.IsCreated() && picture.GetRectInParent().Contains(mouse.point)) {
        // The browser is opened over the whole wizard, not over this page.
        picture.Browse(GetOwner());
    }
}

StyleFinishPage::StyleFinishPage(int32_t pageTemplate, Platform::Window* parent, int32_t caption, int32_t picture,
                                 int32_t first, int32_t second)
    : CaptionPage(pageTemplate, parent, caption, picture), firstClass(first), secondClass(second) {}

bool StyleFinishPage::OnWizardFinish() {
    Platform::WaitCursor wait;
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return true;
    }
    scene->SetPointMode(false);
    if (View* view = View::Get()) {
        const auto* terrain = static_cast<const Terrain*>(scene->GetTerrain());
        // Without a terrain, twice the middle gives the garden's extent: (1344, 0, 1344) becomes
        // (2688, 0, 2688).
        view->ResetCameras(terrain != nullptr ? terrain->GetExtent() : GardenMiddle.MulScalar(2));
    }
    scene->SetToolOf(ClassIds::MoveTool);
    // Another kind of page at this index gives null; the object list then stays empty and nothing
    // is added.
    auto* choice = GetOwner() != nullptr ? dynamic_cast<StyleChoicePage*>(GetOwner()->GetPage(1)) : nullptr;
    std::vector<Object*> objects;
    if (choice != nullptr) {
        // The result is not needed: on failure LoadStyleFile has already told the user and left
        // the list empty, which is tested below.
        LoadStyleFile(choice->GetStyleFile(), objects);
    }
    BoundingBox box;
    // Without a measured shape the centre is the origin, and the objects move by the full garden
    // middle. A box from (100, 0, 200) to (300, 0, 400) has its centre at (200, 0, 300), so the
    // move is (1144, 0, 1044).
    const Vec3 centre = GetShapeBounds(objects, firstClass, secondClass, box) ? box.GetCenter() : Vec3{0, 0, 0};
    // One step that Undo takes back whole; a style that could not be read adds nothing.
    if (!objects.empty()) {
        std::vector<Object*> previous;
        // The selection is read before the command is pushed, so that the command gets the one
        // from before the objects were added.
        scene->GetSelection(previous, false);
        App::Get().PushCommand(std::make_unique<AddObjectsCommand>(previous, objects));
        // The move works directly on the objects just added and pushes no command of its own,
        // which keeps the undo history at one entry.
        MoveStyleObjects(objects, GardenMiddle.Subtract(centre));
    }
    return true;
}

PondWelcomePage::PondWelcomePage(Platform::Window* parent)
    : CaptionPage(DialogId::PondWelcomePage, parent, StringId::PondWizardCaption, SkinBitmapId::PondWizardSide) {}
PondStylePage::PondStylePage(Platform::Window* parent)
    : StyleChoicePage(DialogId::PondStylePage, parent, StringId::PondWizardCaption, StylePicture::Variant::Pond,
                      DefaultPondStyle) {}
// Only the outlines of ponds and streams decide the centre; other objects in the style move along
// without shifting it.
PondFinishPage::PondFinishPage(Platform::Window* parent)
    : StyleFinishPage(DialogId::PondFinishPage, parent, StringId::PondWizardCaption, SkinBitmapId::PondWizardSide,
                      ClassIds::Pond, ClassIds::Stream) {}
HouseWelcomePage::HouseWelcomePage(Platform::Window* parent)
    : CaptionPage(DialogId::HouseWelcomePage, parent, StringId::HouseWizardCaption, SkinBitmapId::HouseWizardSide) {}
HouseStylePage::HouseStylePage(Platform::Window* parent)
    : StyleChoicePage(DialogId::HouseStylePage, parent, StringId::HouseWizardCaption, StylePicture::Variant::House,
                      DefaultHouseStyle) {}
// Here buildings and decks are measured, so a deck on one side draws the centre towards it.
HouseFinishPage::HouseFinishPage(Platform::Window* parent)
    : StyleFinishPage(DialogId::HouseFinishPage, parent, StringId::HouseWizardCaption, SkinBitmapId::HouseWizardSide,
                      ClassIds::Building, ClassIds::Deck) {}
