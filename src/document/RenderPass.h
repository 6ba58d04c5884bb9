// The App's render pass (App::Render): one render context from the View's camera, the active controls
// drawn back to front, so that the document draws before the View's overlays, then the deferred
// transparent items. The View hands it to the App while it lives.
#pragma once

#include "core/AppServices.h"

class RenderPass final : public RenderPassService {
public:
    // Nothing while there is no render device or no View.
    void Render(const std::vector<Control*>& activeControls) override;
};
