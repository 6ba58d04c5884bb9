// The walkthrough camera's panel over a real camera path: its view row shows the view from the one selected
// point of the path, and nothing while none or several are selected.
#include "PanelsFixture.h"

#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/RealtimeCamera.h"
#include "render/Transform.h"
#include "ui/CameraViewPicture.h"
#include "ui/UIValueRows.h"

#include <gtest/gtest.h>

namespace panels {
namespace {

class CameraPanelTest : public ObjectPanelsTest {
protected:
    void RegisterMoreClasses() override { RegisterAmbientClasses(); }
};

TEST_F(CameraPanelTest, TheViewRowShowsTheOneSelectedPointsView) {
    auto* camera = Make<RealtimeCamera>();
    camera->Create("Path", {{100, 0, 100}, {500, 30, 100}, {300, 0, 400}}, {90, 90, 90}, {0, 20, 0});
    camera->SetSelected(true);
    scene->SetPointMode(true);
    scene->SelectPoints({{camera, 1}});
    std::unique_ptr<PropDlg> dlg = Show(camera->CreatePropDlg({camera}));
    ASSERT_NE(nullptr, dlg);
    auto* row = dynamic_cast<UICameraGroup*>(dlg->FindControl(RealtimeCamera::RowView));
    ASSERT_NE(nullptr, row);
    CameraViewPicture& picture = row->GetView();
    ASSERT_TRUE(picture.HasCamera());
    float heading = 0;
    float pitch = 0;
    const Vec3 position = camera->GetPointView(1, heading, pitch);
    Transform expected;
    expected.SetView(position, heading, pitch);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected.matrix.m[3][i], picture.GetView().matrix.m[3][i], 1e-3f) << i;
    }

    scene->SelectPoints({{camera, 1}, {camera, 2}});
    dlg->Refresh();
    EXPECT_FALSE(picture.HasCamera()) << "two points selected";
}

} // namespace
} // namespace panels
