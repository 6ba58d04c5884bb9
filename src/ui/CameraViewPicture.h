// The picture of what a camera sees: the whole scene rendered off screen from a viewpoint, framed by the
// skin's two-colour frame; without a viewpoint it shows the skin background. Setting or clearing the
// camera does not repaint: the owner invalidates the picture.
#pragma once

#include "geometry/Vector.h"
#include "platform/widgets/Static.h"
#include "render/Transform.h"

#include <cstdint>

class CameraViewPicture : public Platform::Static {
public:
    ~CameraViewPicture() override;

    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id);
    void SetCamera(const Vec3& position, float yaw, float pitch);
    void ClearCamera() { hasCamera = false; }
    bool HasCamera() const { return hasCamera; }
    const Transform& GetView() const { return view; }

protected:
    void OnPaint(Platform::Canvas& canvas) override;

private:
    bool hasCamera = false;
    Transform view;
};
