// Helpers of the art preview and art browser tests: an installation of art files made in a scratch folder
// (box models, images and stored previews) with a per-user folder beside it, a device that records the
// model renders it is asked for, a view that records its clip ranges, and part choices that note what
// they find.
#pragma once

#include "core/DataFileSystem.h"
#include "core/PreviewLibrary.h"
#include "geometry/BoundingBox.h"
#include "platform/decode/Image.h"
#include "support/RenderTestSupport.h"
#include "ui/ArtPreviews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace art {

// An installation below a folder: install/ holds the shipped data (with the default model every model
// load needs), user/ is the per-user data folder. Paths are relative, with '/'.
class ArtInstall {
public:
    explicit ArtInstall(const std::string& root);
    ~ArtInstall();

    // Makes the data file system over the two folders; it becomes the current one.
    void Open();
    void Close();

    std::string Install(const std::string& relative) const { return install + "/" + relative; }
    std::string User(const std::string& relative) const { return user + "/" + relative; }
    const std::string& GetInstall() const { return install; }
    const std::string& GetUser() const { return user; }

    // A model file of one box of the colour (0xAARRGGBB), at the host path.
    static void WriteBoxModel(const std::string& path, const BoundingBox& box, uint32_t colour = 0xFF40A040);
    // Image files at the host path.
    static void WriteBmp(const std::string& path, const Platform::Image& image);
    static void WriteJpeg(const std::string& path, const Platform::Image& image);
    static void WriteTga(const std::string& path, const Platform::Image& image);
    static void WriteText(const std::string& path, const std::string& text);
    // Sets a file's modification time, seconds from now (negative: in the past).
    static void Touch(const std::string& path, int seconds);

    std::unique_ptr<DataFileSystem> files;

private:
    std::string install;
    std::string user;
    std::string savedInstall;
};

// An image of the colour with a block of another colour in its top-left corner.
Platform::Image MarkedImage(int width, int height, uint32_t colour, uint32_t mark, int markSize);
// Whether two colours differ by at most the tolerance in every channel.
bool Near(uint32_t a, uint32_t b, int tolerance);

// What the device saw of one off-screen render.
struct RenderSeen {
    Transform camera;
    Matrix root;
    uint32_t background = 0;
    int32_t width = 0;
    int32_t height = 0;
    float nearClip = 0.0f;
    float farClip = 0.0f;
};

// A device whose off-screen renders give a picture of one colour with a mark in the top-left corner and
// note what they were asked.
class PreviewDevice : public TestDevice {
public:
    Platform::Image RenderToBitmap(const Transform& camera, Model* model, int32_t width, int32_t height,
                                   uint32_t background) override;
    std::vector<RenderSeen> renders;
    ::PreviewView* view = nullptr; // the clip range at the time of each render is read from it
    uint32_t colour = 0xFF3060C0;
    uint32_t mark = 0xFFFF0000;
};

// A view of a known field of view whose clip range changes are noted.
class RecordingView : public ::PreviewView {
public:
    float GetFieldOfView() const override { return fieldOfView; }
    void GetClipRange(float& nearDistance, float& farDistance) const override {
        nearDistance = nearClip;
        farDistance = farClip;
    }
    void SetClipRange(float nearDistance, float farDistance) override {
        nearClip = nearDistance;
        farClip = farDistance;
        changes.push_back({nearDistance, farDistance});
    }
    float fieldOfView = 1.2217305f;
    float nearClip = 6.0f;
    float farClip = 24000.0f;
    std::vector<std::pair<float, float>> changes;
};

// Part choices of a fixed hash that note the colour of the model's first mesh when they are applied and
// then paint it.
class RecordingOverrides : public PartOverrides {
public:
    explicit RecordingOverrides(uint32_t value) : hash(value) {}
    uint32_t Hash() const override { return hash; }
    void Apply(Model& model) override;
    uint32_t hash;
    uint32_t paint = 0xFFFF00FF;
    std::vector<uint32_t> coloursFound;
};

} // namespace art
