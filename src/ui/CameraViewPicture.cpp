// The camera picture: an off-screen render of the scene through the render device.
#include "ui/CameraViewPicture.h"

#include "platform/resource/ControlStyle.h"
#include "render/Device.h"
#include "ui/SkinControlsLocal.h"

using Platform::Canvas;
using Platform::Point;

// The object is still a CameraViewPicture while this body runs, so a virtual call made during the
// teardown reaches this class's overrides and finds its members alive. From a base class
// destructor it would not.
CameraViewPicture::~CameraViewPicture() { Destroy(); }

bool CameraViewPicture::Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id) {
    return CreateChild(parent, rect, id, Platform::WindowStyle::Visible | Platform::ControlStyle::OwnerDraw);
}

void CameraViewPicture::SetCamera(const Vec3& position, float yaw, float pitch) {
    view.SetView(position, yaw, pitch);
    hasCamera = true;
}

void CameraViewPicture::OnPaint(Canvas& target) {
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point) {
        const Platform::Rect client = GetClientRect();
        Device* device = Device::GetCurrent();
        // The scene is rendered anew at each paint and nothing is kept between paints. Without a
        // camera, without a device or with an empty render the copy is skipped, and the frame is
        // still drawn.
        if (hasCamera && device != nullptr) {
            Platform::Image picture =
                device->RenderToBitmap(view, nullptr, client.Width(), client.Height(), 0xFFFFFFFF);
            if (!picture.IsEmpty()) {
                Platform::Bitmap bitmap(std::move(picture));
                canvas.Copy({0, 0}, bitmap, bitmap.GetBounds());
            }
        }
        // Drawn last, because the picture is asked for at full client size and copied to the
        // corner, so it would cover a frame drawn earlier.
        UISkin::DrawFrame(canvas, client);
    });
}
