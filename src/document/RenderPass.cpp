/*
 * Walks the control list from its last entry to its first, with one context shared by the whole
 * pass.
 */
#include "document/RenderPass.h"

#include "document/View.h"
#include "render/Device.h"
#include "render/RenderContext.h"

void RenderPass::Render(const std::vector<Control*>& activeControls) {
    View* view = View::Get();
    if (Device::GetCurrent() == nullptr || view == nullptr) {
        return;
    }
    RenderContext context(view->GetViewTransform(), view->GetProjection());
    // The index is compared before it is decremented, so size 3 visits 2, 1, 0 and an empty list
    // visits nothing.
    for (size_t i = activeControls.size(); i-- > 0;) {
        if (Control* control = activeControls[i]) {
            control->Render(&context);
        }
    }
    context.FlushTransparent();
}
