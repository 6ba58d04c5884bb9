// Making art thumbnails: preview paths, stored previews, scaled images and framed models.
#include "ui/ArtPreviews.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/PreviewLibrary.h"
#include "core/TextFormat.h"
#include "document/Camera.h"
#include "document/View.h"
#include "platform/decode/ImageFile.h"
#include "platform/window/BitmapFile.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t Opaque = 0xFF000000u;

std::unique_ptr<Platform::Bitmap> OpaqueBitmap(Platform::Image image) {
    for (uint32_t& pixel : image.pixels) {
        pixel |= Opaque;
    }
    image.hasAlpha = false;
    return std::make_unique<Platform::Bitmap>(std::move(image));
}

// Whether a stored preview may stand for its art file: not when it is older than the art (a tree saved
// again, a texture replaced). Times that cannot be read do not count against it.
bool IsCurrent(DataFileSystem& files, const std::string& previewPath, bool hasArtTime, int64_t artTime) {
    int64_t previewTime = 0;
    return !hasArtTime || !files.GetModifiedTime(previewPath, previewTime) || previewTime >= artTime;
}

// The weights of a tent filter that takes a source row of `from` samples to `to` samples: as wide as one
// source sample when enlarging (linear interpolation), as wide as the step when shrinking (so that every
// source sample counts).
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Tap> TentTaps(int from, int to) {
    std::vector<Tap> taps(static_cast<size_t>(to));
    const float scale = float(from) / float(to);
    const float radius = std::max(1.0f, scale);
    for (int i = 0; i < to; ++i) {
        const float centre = (float(i) + 0.5f) * scale - 0.5f;
        const int first = int(std::ceil(centre - radius));
        const int last = int(std::floor(centre + radius));
        Tap& tap = taps[size_t(i)];
        tap.first = first;
        float total = 0.0f;
        for (int s = first; s <= last; ++s) {
            const float weight = std::max(0.0f, 1.0f - std::fabs(float(s) - centre) / radius);
            tap.weights.push_back(weight);
            total += weight;
        }
        for (float& weight : tap.weights) {
            weight = total > 0.0f ? weight / total : 0.0f;
        }
    }
    return taps;
}

// Samples beyond an edge repeat the edge.
int Clamp(int index, int count) { return std::clamp(index, 0, count - 1); }

class SceneView : public PreviewView {
public:
    float GetFieldOfView() const override {
        const View* view = View::Get();
        return view != nullptr ? view->GetCamera(View::PerspectiveMode).fov : Camera{}.fov;
    }
    void GetClipRange(float& nearDistance, float& farDistance) const override {
        if (const View* view = View::Get()) {
            nearDistance = view->GetNearClip();
            farDistance = view->GetFarClip();
        } else {
            nearDistance = ownNear;
            farDistance = ownFar;
        }
    }
    void SetClipRange(float nearDistance, float farDistance) override {
        if (View* view = View::Get()) {
            view->SetClipRange(nearDistance, farDistance);
        } else {
            ownNear = nearDistance;
            ownFar = farDistance;
        }
    }

private:
    float ownNear = ArtPreview::NearClip;
    float ownFar = ArtPreview::FarClip;
};

// The copy's nodes get the matrices and mesh materials of the model it was copied from, node by node.
void ResetNode(ModelNode& copy, const ModelNode& source, bool isRoot) {
    if (isRoot) {
        copy.SetMatrix(source.GetMatrix());
    }
    const size_t meshes = std::min(copy.GetMeshes().size(), source.GetMeshes().size());
    for (size_t i = 0; i < meshes; ++i) {
        copy.GetMeshes()[i]->material = source.GetMeshes()[i]->material;
    }
    const size_t children = std::min(copy.GetChildren().size(), source.GetChildren().size());
    for (size_t i = 0; i < children; ++i) {
        ResetNode(*copy.GetChildren()[i], *source.GetChildren()[i], false);
    }
}

} // namespace

std::string PreviewPath(const std::string& artPath) {
    const PathParts parts = SplitPath(ToProgramPath(artPath));
    return parts.drive + parts.directory + "preview\\preview_" + parts.name + ".bmp";
}

std::optional<std::string> JpegPreviewPath(const std::string& previewPath) {
    // Only the extension is replaced: a folder may have ".bmp" in its name.
    constexpr std::string_view Bmp = ".bmp";
    if (previewPath.size() < Bmp.size() ||
        !EqualNoCase(std::string_view(previewPath).substr(previewPath.size() - 4), Bmp)) {
        return std::nullopt;
    }
    return previewPath.substr(0, previewPath.size() - Bmp.size()) + ".jpg";
}

std::unique_ptr<Platform::Bitmap> LoadPreviewBitmap(const std::string& artPath) {
    DataFileSystem* files = DataFileSystem::Current();
    if (files == nullptr || artPath.empty()) {
        return nullptr;
    }
    const std::string bmpPath = PreviewPath(artPath);
    int64_t artTime = 0;
    const bool hasArtTime = files->GetModifiedTime(artPath, artTime);
    std::vector<uint8_t> bytes;
    Platform::Image image;
    if (IsCurrent(*files, bmpPath, hasArtTime, artTime) && files->ReadBytes(bmpPath, bytes) &&
        Platform::DecodeBmp(bytes, image, bmpPath.c_str())) {
        if (image.width == ArtPreview::Size && image.height == ArtPreview::Size) {
            return OpaqueBitmap(std::move(image));
        }
        App::Get().Log("LoadPreviewBitmap: ignoring the preview %s: it is %dx%d, not %dx%d", bmpPath.c_str(),
                       image.width, image.height, ArtPreview::Size, ArtPreview::Size);
    }
    const std::optional<std::string> jpegPath = JpegPreviewPath(bmpPath);
    if (!jpegPath || !IsCurrent(*files, *jpegPath, hasArtTime, artTime) || !files->ReadBytes(*jpegPath, bytes) ||
        !Platform::DecodeJpeg(bytes, image, jpegPath->c_str())) {
        return nullptr;
    }
    if (image.width < ArtPreview::Size || image.height < ArtPreview::Size) {
        App::Get().Log("LoadPreviewBitmap: ignoring the preview %s: it is %dx%d, smaller than %dx%d", jpegPath->c_str(),
                       image.width, image.height, ArtPreview::Size, ArtPreview::Size);
        return nullptr;
    }
    // Of a larger picture the top-left corner, pixel for pixel.
    Platform::Image corner(ArtPreview::Size, ArtPreview::Size);
    for (int y = 0; y < ArtPreview::Size; ++y) {
        std::copy_n(&image.At(0, y), ArtPreview::Size, &corner.At(0, y));
    }
    return OpaqueBitmap(std::move(corner));
}

Platform::Image ScaleToPreview(const Platform::Image& image) {
    constexpr int Side = ArtPreview::Size;
    if (image.IsEmpty() || image.pixels.size() < size_t(image.width) * size_t(image.height)) {
        return {};
    }
    const std::vector<Tap> across = TentTaps(image.width, Side);
    const std::vector<Tap> down = TentTaps(image.height, Side);
    // Across first, into Side columns of every source row, three channels as floats.
    std::vector<float> rows(size_t(Side) * size_t(image.height) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < Side; ++x) {
            const Tap& tap = across[size_t(x)];
            float sum[3] = {0, 0, 0};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const uint32_t pixel = image.At(Clamp(tap.first + int(k), image.width), y);
                for (int c = 0; c < 3; ++c) {
                    sum[c] += tap.weights[k] * float((pixel >> (8 * c)) & 0xFF);
                }
            }
            float* out = &rows[(size_t(y) * Side + size_t(x)) * 3];
            std::copy_n(sum, 3, out);
        }
    }
    Platform::Image scaled(Side, Side);
    for (int y = 0; y < Side; ++y) {
        const Tap& tap = down[size_t(y)];
        for (int x = 0; x < Side; ++x) {
            float sum[3] = {0, 0, 0};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const float* in = &rows[(size_t(Clamp(tap.first + int(k), image.height)) * Side + size_t(x)) * 3];
                for (int c = 0; c < 3; ++c) {
                    sum[c] += tap.weights[k] * in[c];
                }
            }
            uint32_t pixel = Opaque;
            for (int c = 0; c < 3; ++c) {
                pixel |= uint32_t(std::clamp(int(std::lround(sum[c])), 0, 255)) << (8 * c);
            }
            scaled.At(x, y) = pixel;
        }
    }
    return scaled;
}

std::unique_ptr<Platform::Bitmap> MakeImagePreview(const std::string& imagePath) {
    DataFileSystem* files = DataFileSystem::Current();
    std::vector<uint8_t> bytes;
    Platform::Image image;
    if (files == nullptr || !files->ReadBytes(imagePath, bytes) || !Platform::DecodeImage(bytes, imagePath, image)) {
        return nullptr;
    }
    Platform::Image scaled = ScaleToPreview(image);
    return scaled.IsEmpty() ? nullptr : std::make_unique<Platform::Bitmap>(std::move(scaled));
}

PreviewView& GetScenePreviewView() {
    static SceneView s_view;
    return s_view;
}

PreviewFrame FrameModelPreview(Model& copy, PartOverrides* overrides, float fieldOfView) {
    ModelNode& root = copy.GetRoot();
    if (Model* source = copy.GetSource()) {
        ResetNode(root, source->GetRoot(), true);
    }
    if (overrides != nullptr) {
        overrides->Apply(copy);
    }
    PreviewFrame frame;
    const BoundingBox bounds = copy.GetBounds();
    if (bounds.max.y - bounds.min.y < ArtPreview::FlatHeight) {
        // A flat model lies in the ground plane; turned upright it faces the camera.
        frame.root = Matrix::RotationX(-1.5707963f);
    } else {
        frame.root = root.GetMatrix();
        frame.root.Translate(bounds.GetCenter().Negate());
    }
    root.SetMatrix(frame.root);
    const BoundingBox framed = copy.GetBounds();
    float h = std::max(framed.max.x, framed.max.y);
    if (!(h > 0.0f)) {
        // A model of no extent is seen from a little way off rather than from inside.
        h = 1.0f;
    }
    // The camera stands back far enough that the box's face nearest to it fills the picture: a deep model
    // (a wall lamp, a nozzle on its wide flange, a waterfall with its pool in front) would otherwise reach
    // out of the picture toward the camera.
    const float nearestFace = std::max(0.0f, -framed.min.z);
    const float distance = h / std::tan(fieldOfView * 0.5f) + nearestFace + 0.1f * h;
    frame.camera.SetView(Vec3(0.0f, 0.0f, -distance), 0.0f, 0.0f);
    return frame;
}

void DrawModelPreview(RenderContext& context, Model& model) {
    // In view space: the light comes from over the camera's left shoulder.
    constexpr float LightTravel[3] = {0.45f, -0.55f, 0.7f};
    constexpr float Ambient = 0.45f;
    constexpr float Diffuse = 0.65f;
    if (Device* device = Device::GetCurrent()) {
        Vec3 direction(LightTravel[0], LightTravel[1], LightTravel[2]);
        direction.Normalize();
        device->SetLightDir(direction);
        device->SetLightAmbient(Ambient, Ambient, Ambient);
        device->SetLightDiffuse(Diffuse, Diffuse, Diffuse);
    }
    model.Draw(context);
}

Platform::Image RenderModelPreview(Model& copy, PartOverrides* overrides, Device& device, PreviewView& view) {
    const PreviewFrame frame = FrameModelPreview(copy, overrides, view.GetFieldOfView());
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    view.GetClipRange(nearDistance, farDistance);
    view.SetClipRange(ArtPreview::NearClip, ArtPreview::FarClip);
    Platform::Image image =
        device.RenderToBitmap(frame.camera, &copy, ArtPreview::Size, ArtPreview::Size, ArtPreview::Background);
    view.SetClipRange(nearDistance, farDistance);
    if (image.width != ArtPreview::Size || image.height != ArtPreview::Size) {
        return {};
    }
    return image;
}

bool StoreUserPreview(const std::string& artPath, const Platform::Bitmap& bitmap) {
    DataFileSystem* files = DataFileSystem::Current();
    if (files == nullptr) {
        return false;
    }
    const std::string path = files->MakeUserFilePath(PreviewPath(artPath));
    return !path.empty() && Platform::SaveBitmapFile(path, bitmap);
}
