// The property panels of the water features over the real objects and their Add tables: the pond's and
// the stream's enabling in every state of point editing, their toggles and an edit of each; every water
// panel's help topic in tool and object mode, and the help pages those topics open.
#include "PanelAppFixture.h"

#include "core/App.h"
#include "document/PanelFactory.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/WaterClasses.h"
#include "objects/water/Waterfall.h"
#include "platform/window/TestDriver.h"
#include "support/TestPaths.h"
#include "ui/ClassPanels.h"
#include "ui/UIControl.h"
#include "ui/UIGroups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The base fixture sets up first, then the water classes are registered, so that New can make
// their objects by class id. The five default property tables are built last; the cases hold them
// by reference and the tool panels are opened on them.
class WaterPanelsTest : public PanelAppTest {
protected:
    void SetUp() override {
        PanelAppTest::SetUp();
        RegisterWaterClasses();
        // The loop variable is deduced from the braces, so the five builders must share one
        // signature; one of another type would not compile here.
        for (auto build : {&Pond::BuildDefaultProps, &Stream::BuildDefaultProps, &Fountain::BuildDefaultProps,
                           &Waterfall::BuildDefaultProps, &JumpingJet::BuildDefaultProps}) {
            build();
        }
    }
};

// The cast is unchecked and relies on the class registered under T::ClassId being T. The new
// object is not in the scene until the test passes it to Add.
template <class T> T* New() { return static_cast<T*>(App::Get().CreateControl(T::ClassId)); }

// A square of 240 by 240 on the ground, from 600 to 840 in x and z, built without a scene so that
// each case can add it itself.
Pond* NewPond() {
    Pond* pond = New<Pond>();
    pond->Create({Vec3(600, 0, 600), Vec3(840, 0, 600), Vec3(840, 0, 840), Vec3(600, 0, 840)}, {}, 24, 18, false,
                 Pond::DefaultRockTexture, true);
    return pond;
}

// An open path of three points that bends at the second, with one value of 40 for each point; the
// two lists have to stay the same length.
Stream* NewStream() {
    Stream* stream = New<Stream>();
    stream->Create({Vec3(1200, 0, 900), Vec3(1400, 0, 900), Vec3(1500, 0, 1000)}, {}, {40, 40, 40});
    return stream;
}

// For each class the test opens a fresh panel in each of the four point states, first as tool and
// then as object panel, which makes the eight letters of a row. It then clicks the point toggle
// and makes one edit with its undo, both on the object panel.
TEST_F(WaterPanelsTest, PondAndStreamPanelsEnableTheirRowsAsTheirClassesSay) {
    struct Case {
        const char* name;
        int32_t classId;
        std::function<Object*()> make;
        // The live default table and not a copy, since the tool panel is given its address.
        Props& table;
        // Per row: enabled ('e') or disabled ('d') in the tool panel for the four states, then in the object
        // panel.
        std::vector<std::pair<int32_t, const char*>> expected;
        int32_t editRow;
        const char* editText;
        // The edited value cut to a whole number, so that decimals in the property's text do not
        // matter.
        const char* shown;
    };
    // In "edeeedee" the row is disabled only in the second state, in both panels: letters 0 to 3
    // belong to the tool panel and 4 to 7 to the object panel, in the order of PointStates.
    const Case cases[] = {
        {"Pond",
         ClassIds::Pond,
         [] { return NewPond(); },
         Pond::GetDefaultProps(),
         // The rock border follows the points only in the object panel, where it needs a selected segment.
         {{Region::RowSharpness, "edeeedee"}, {Pond::RowRockBorder, "eeeeedde"}, {Pond::RowDepth, "eeeeeeee"}},
         Pond::RowDepth,
         "40",
         "40"},
        {"Stream",
         ClassIds::Stream,
         [] { return NewStream(); },
         Stream::GetDefaultProps(),
         {{Region::RowSharpness, "edeeedee"}, {Path::RowWidth, "edeeedee"}},
         Path::RowWidth,
         "60",
         "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* object = Add(c.make());
        for (bool tool : {true, false}) {
            for (size_t s = 0; s < 4; ++s) {
                // The state is entered before the panel is made, so the checks cover what a panel
                // shows on opening, not how an open one follows a change.
                Enter(PointStates[s], *object);
                std::unique_ptr<PropDlg> dlg(tool ? CreateToolPanel(c.classId, &c.table)
                                                  : CreateObjectPanel(c.classId, {object}));
                ASSERT_NE(nullptr, dlg);
                Show(dlg);
                for (const auto& [row, expected] : c.expected) {
                    UIControl* control = dlg->FindControl(row);
                    ASSERT_NE(nullptr, control) << "row " << row;
                    // The object panel's letters start at 4. For the pond's rock border,
                    // "eeeeedde", state 1 reads letter 1 in the tool panel, enabled, and letter 5
                    // in the object panel, disabled.
                    EXPECT_EQ(expected[(tool ? 0 : 4) + s] == 'e', control->IsEnabled())
                        << "row " << row << (tool ? " tool" : " object") << " state " << s;
                }
                auto* toggle = dynamic_cast<UIToggleGroup*>(dlg->FindControl(Region::RowEditPoints));
                ASSERT_NE(nullptr, toggle);
                // The tool panel has no object whose points could be edited, so its toggle shows
                // neither state, which reads as -1. On an object it is 0 with point editing off
                // and 1 in the other three states.
                EXPECT_EQ(tool ? -1 : (PointStates[s] == PointState::Off ? 0 : 1), toggle->GetState());
            }
        }
        // The loop ends in the last of the point states. Point mode and selection are cleared so
        // that the first click below turns editing on and not off.
        scene->SetPointMode(false);
        scene->SelectPoints({});
        {
            std::unique_ptr<PropDlg> dlg(CreateObjectPanel(c.classId, {object}));
            Show(dlg);
            auto& toggle = *dynamic_cast<UIToggleGroup*>(dlg->FindControl(Region::RowEditPoints));
            Platform::TestDriver::Click(toggle, {10, 10});
            EXPECT_TRUE(scene->IsPointMode());
            // The same spot is clicked again, so the control has to flip the mode and not merely
            // set it.
            Platform::TestDriver::Click(toggle, {10, 10});
            EXPECT_FALSE(scene->IsPointMode());
        }
        // An edit of the object panel is one undoable step on the object.
        const std::string before = Text(*object, c.editRow);
        {
            std::unique_ptr<PropDlg> dlg(CreateObjectPanel(c.classId, {object}));
            Show(dlg);
            dlg->OnControl(c.editRow, c.editText, true);
            // The text goes through float to int and back, so "40" and "40.00" would both compare
            // equal to "40".
            EXPECT_EQ(std::to_string(int(std::stof(Text(*object, c.editRow)))), c.shown);
            // Without a recorded step the test stops here, before Undo is called with nothing of
            // this edit to take back.
            ASSERT_NE(nullptr, App::Get().GetUndoName());
            EXPECT_STREQ("Property Change", App::Get().GetUndoName());
            App::Get().Undo();
            // Compared as full text, so a single undo has to restore the value exactly, with no
            // second step left over.
            EXPECT_EQ(before, Text(*object, c.editRow));
        }
        // Objects of earlier cases stay in the scene, so this one is deselected before the next
        // case adds its own.
        object->SetSelected(false);
    }
}

// Two links are checked for each class: from its two panels to their topic numbers, and from those
// numbers through the help folder's list to a page that exists on disk.
TEST_F(WaterPanelsTest, EveryWaterPanelOpensTheHelpOfItsClass) {
    struct Case {
        int32_t classId;
        std::function<Object*()> make;
        Props& table;
        PanelTopics topics;
        // The file name alone, without the anchor that an entry in the list may carry.
        const char* page;
    };
    const Case cases[] = {
        {ClassIds::Pond, [] { return NewPond(); }, Pond::GetDefaultProps(), PanelHelp::Pond, "pond.html"},
        {ClassIds::Stream, [] { return NewStream(); }, Stream::GetDefaultProps(), PanelHelp::Stream, "stream.html"},
        {ClassIds::Waterfall,
         [] {
             Waterfall* waterfall = New<Waterfall>();
             waterfall->Create(Waterfall::DefaultModel, Vec3(1000, 0, 1400), 0);
             return waterfall;
         },
         Waterfall::GetDefaultProps(), PanelHelp::Waterfall, "waterfall.html"},
        {ClassIds::Fountain,
         [] {
             Fountain* fountain = New<Fountain>();
             fountain->Create(Fountain::DefaultModel, Vec3(1200, 0, 1400), 0);
             return fountain;
         },
         Fountain::GetDefaultProps(), PanelHelp::Fountain, "fountain.html"},
        {ClassIds::JumpingJet,
         [] {
             JumpingJet* jet = New<JumpingJet>();
             jet->Create(Vec3(1400, 0, 1400), 60, 0, 1, 1, 0, 50);
             return jet;
         },
         JumpingJet::GetDefaultProps(), PanelHelp::JumpingJet, "jet.html"},
    };
    // The topics and the pages the help folder gives them.
    std::ifstream topics(BuildPath("help/topics.txt"));
    // An unreadable list stops the test here; otherwise the map would stay empty and each topic
    // would fail with a misleading page mismatch.
    ASSERT_TRUE(topics.good());
    std::map<int32_t, std::string> pages;
    for (std::string line; std::getline(topics, line);) {
        std::istringstream fields(line);
        int32_t topic = 0;
        std::string page;
        // A line counts only when it starts with a number followed by a word; others are skipped
        // and anything after the word is ignored. If a topic is listed twice, the later line wins.
        if (fields >> topic >> page) {
            pages[topic] = page;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Object* object = Add(c.make());
        std::unique_ptr<PropDlg> toolPanel(CreateToolPanel(c.classId, &c.table));
        std::unique_ptr<PropDlg> objectPanel(CreateObjectPanel(c.classId, {object}));
        ASSERT_NE(nullptr, toolPanel);
        ASSERT_NE(nullptr, objectPanel);
        EXPECT_EQ(c.topics.tool, toolPanel->GetHelpTopic());
        EXPECT_EQ(c.topics.object, objectPanel->GetHelpTopic());
        for (int32_t topic : {c.topics.tool, c.topics.object}) {
            // A topic absent from the list yields an empty string here, which then fails the
            // comparison with the expected page.
            const std::string page = pages[topic];
            // Cuts the anchor, so "pond.html#a" compares as "pond.html". Without a '#' the search
            // returns npos and substr keeps the whole name.
            EXPECT_EQ(page.substr(0, page.find('#')), c.page) << topic;
            EXPECT_TRUE(std::filesystem::exists(BuildPath("help/" + page.substr(0, page.find('#'))))) << page;
        }
        object->SetSelected(false);
    }
}

} // namespace
