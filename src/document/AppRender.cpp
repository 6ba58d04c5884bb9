// The App's render pass: one render context from the View's camera, the active controls drawn back to
// front, then the deferred transparent items.
#include "core/App.h"

#include "document/View.h"
#include "render/Device.h"
#include "render/RenderContext.h"

void App::Render() {
    View* view = View::Get();
    if (Device::GetCurrent() == nullptr || view == nullptr || (frameHost != nullptr && frameHost->IsSizingOrMoving())) {
        return;
    }
    RenderContext context(view->GetViewTransform(), view->GetProjection());
    // The document draws before the View's overlays.
    for (size_t i = activeControls.size(); i-- > 0;) {
        if (Control* control = activeControls[i]) {
            control->Render(&context);
        }
    }
    context.FlushTransparent();
}
