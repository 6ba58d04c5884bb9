// Every object class of the program reports one row list, in every state it reaches: the property
// panel's merge of several selected objects relies on it (a difference ends the program). Checked for
// every class whose code is in the program: fresh, in point-edit mode, and after every row has been
// given back its own value.
#include "core/App.h"
#include "core/ClassRegistry.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/Object.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using RowShape = std::vector<std::pair<int32_t, PropType>>;

RowShape ShapeOf(Object& object) {
    Props rows;
    object.GetProps(rows);
    RowShape shape;
    for (const Prop& row : rows) {
        shape.emplace_back(row.id, row.type);
    }
    return shape;
}

class PanelRowsTest : public HeadlessSceneTest {
protected:
    void SetUp() override {
        RegisterLandscapeClasses();
        RegisterAmbientClasses();
        RegisterDocumentClasses();
        OpenScene(window, services);
    }
    void TearDown() override { CloseScene(); }

    HeadlessViewWindow window{640, 480};
    SceneServices services;
};

TEST_F(PanelRowsTest, EveryObjectClassKeepsItsRowsAcrossItsStates) {
    const ClassRegistry& registry = ClassRegistry::Get();
    int checked = 0;
    for (int32_t classId = 1; classId < registry.GetEntryCount(); ++classId) {
        // A second Scene or View would stand in for the fixture's own.
        if (registry.IsPlaceholder(classId) || registry.Find(classId) == nullptr || classId == ClassIds::Scene ||
            classId == ClassIds::View) {
            continue;
        }
        Control* control = App::Get().CreateControl(classId);
        auto* object = dynamic_cast<Object*>(control);
        if (object == nullptr) {
            if (control != nullptr) {
                App::Get().DestroyControl(control);
            }
            continue;
        }
        SCOPED_TRACE(object->GetClassName());
        const RowShape fresh = ShapeOf(*object);
        scene->SetPointMode(true);
        EXPECT_EQ(fresh, ShapeOf(*object));
        Props rows;
        object->GetProps(rows);
        for (const Prop& row : rows) {
            std::string text;
            Blob blob;
            object->GetPropText(row.id, text, &blob);
            object->SetProp(row.id, text.c_str(), nullptr);
        }
        EXPECT_EQ(fresh, ShapeOf(*object));
        scene->SetPointMode(false);
        App::Get().DestroyControl(object);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
