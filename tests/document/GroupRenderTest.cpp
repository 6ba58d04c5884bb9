// A selected group outlines its members' screen rectangle once, over the scene.
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/Group.h"
#include "DocumentFixture.h"
#include "geometry/TopDownProjection.h"
#include "render/RenderContext.h"

using namespace fixture;

namespace {

TEST(GroupRender, SelectedOutermostGroupQueuesOneFrame) {
    const TopDownProjection view;
    StandInScene scene;
    Region* region = Make<Region>();
    region->SetShape({{100, 0, 100}, {200, 0, 100}}, false);
    scene.AddObject(region, true);
    auto* group = static_cast<Group*>(App::Get().CreateControl(ClassIds::Group));
    group->SetMembers({region});
    scene.AddObject(group, true);
    RenderContext context{Transform(), Matrix()};

    // Renders the group alone and counts what it queued. The count is read before the flush, and
    // the flush empties the queue so that one call's frame isn't counted again by the next.
    auto queued = [&] {
        group->Render(&context);
        size_t count = RenderContext::GetTransparentCount();
        context.FlushTransparent();
        return count;
    };
    EXPECT_EQ(queued(), 0u); // not selected
    group->SetSelected(true);
    EXPECT_EQ(queued(), 1u);
    scene.realtime = true;
    // Still selected, but realtime mode suppresses the frame. The mode is switched off again below
    // so that it can't be the cause of the last zero.
    EXPECT_EQ(queued(), 0u);
    scene.realtime = false;
    // Inside another group only the outer one draws.
    auto* outer = static_cast<Group*>(App::Get().CreateControl(ClassIds::Group));
    outer->SetMembers({group});
    scene.AddObject(outer, true);
    // The outer group is never rendered here, so zero means the inner one has given up its own
    // frame.
    EXPECT_EQ(queued(), 0u);
}

} // namespace
