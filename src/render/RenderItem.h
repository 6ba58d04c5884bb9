// A deferred draw: transparent things are queued as render items on the one program-wide list and drawn
// far to near when the owner of the pass flushes it.
#pragma once

#include "render/Forward.h"

class RenderItem {
public:
    explicit RenderItem(float distanceFromCamera = 0.0f) : distance(distanceFromCamera) {}
    virtual ~RenderItem() = default;

    RenderItem(const RenderItem&) = delete;
    RenderItem& operator=(const RenderItem&) = delete;

    virtual void Draw(RenderContext& context) = 0;

    // From the camera; the list is drawn from the largest distance down.
    float distance;
};
