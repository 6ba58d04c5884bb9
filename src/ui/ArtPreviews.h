// Making the 128 x 128 thumbnails of art files: where a stored preview lies, reading one (a BMP, or a JPEG
// of the same name), scaling an image down to one, and framing a model for its picture on the render
// device. The preview cache makes its thumbnails with these, and so does the build's preview step, so that
// a shipped preview is exactly what the program would make.
#pragma once

#include "core/Forward.h"
#include "platform/decode/Image.h"
#include "platform/window/Bitmap.h"
#include "render/Forward.h"
#include "render/Transform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ArtPreview {

// The side of every preview bitmap.
constexpr int Size = 128;
// What a model is rendered over.
constexpr uint32_t Background = 0xFFFFFFFF;
// The clip range of a model's render.
constexpr float NearClip = 1.0f;
constexpr float FarClip = 1200.0f;
// A model lower than this is flat: it is turned to face the camera.
constexpr float FlatHeight = 1.0f;

} // namespace ArtPreview

// The preview file of an art file: "preview\preview_NAME.bmp" in the art file's folder.
std::string PreviewPath(const std::string& artPath);
// The JPEG a stored preview may be instead: the path with its ".bmp" extension (any case) made ".jpg";
// none for a path that does not end in ".bmp".
std::optional<std::string> JpegPreviewPath(const std::string& previewPath);

// The stored preview of an art file, read through the data file system (the per-user folder first, then
// the shipped data): its BMP when that is a 24- or 32-bit 128 x 128 picture, else its JPEG when that is at
// least 128 x 128 (its top-left 128 x 128 pixels). A preview older than its art file does not count.
std::unique_ptr<Platform::Bitmap> LoadPreviewBitmap(const std::string& artPath);

// The image scaled to 128 x 128 with linear filtering, opaque.
Platform::Image ScaleToPreview(const Platform::Image& image);
// The thumbnail of an image file read through the data file system; null when it cannot be read or
// decoded.
std::unique_ptr<Platform::Bitmap> MakeImagePreview(const std::string& imagePath);

// What a model's picture takes of the view: the field of view of its perspective camera and the clip
// range that the render device's projection follows.
class PreviewView {
public:
    virtual ~PreviewView() = default;
    virtual float GetFieldOfView() const = 0;
    virtual void GetClipRange(float& nearDistance, float& farDistance) const = 0;
    virtual void SetClipRange(float nearDistance, float farDistance) = 0;
};

// The document's View while there is one; otherwise the default perspective camera's field of view and a
// clip range of its own.
PreviewView& GetScenePreviewView();

// The camera and model matrix of a model's picture.
struct PreviewFrame {
    Matrix root;
    Transform camera;
};

// Frames a model copy for its picture: its root matrix and materials come back from the model it was
// copied from (so that nothing of an earlier preview stays), the part choices are applied, and the model
// is centred on the origin by its bounds, or, when it is flat, turned to face the camera; the camera
// then stands on -z far enough back that the face of the model's box nearest to it fills the picture.
PreviewFrame FrameModelPreview(Model& copy, PartOverrides* overrides, float fieldOfView);
// Draws a model for its picture in the light of the pictures: a key light from above and to the left of
// the camera over a generous ambient, the same at every time of day, so that a model's own colours show
// and its top faces read as well as its front. The render devices' off-screen drawing calls it.
void DrawModelPreview(RenderContext& context, Model& model);

// Frames the copy and renders it on the device over white with the preview clip range, which the view
// has again afterwards. An empty image when the device renders nothing.
Platform::Image RenderModelPreview(Model& copy, PartOverrides* overrides, Device& device, PreviewView& view);

// The store of previews made at run time: the per-user data folder, under the preview's data path, so that
// a read-only installation makes each preview once. False when it could not be written.
bool StoreUserPreview(const std::string& artPath, const Platform::Bitmap& bitmap);
