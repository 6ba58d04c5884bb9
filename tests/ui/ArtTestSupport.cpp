// The art tests' installation, recording device, view and part choices.
#include "ArtTestSupport.h"

#include "common/ImageFiles.h"
#include "core/Paths.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace art {

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

} // namespace

ArtInstall::ArtInstall(const std::string& root) : install(root + "/install"), user(root + "/user") {
    // The folder in force before the test is kept here, because the destructor has to put it back
    // for the tests that follow.
    savedInstall = InstallFolder();
    std::filesystem::create_directories(install + "/data/default");
    std::filesystem::create_directories(user);
    WriteBoxModel(Install("data/default/default.qvm"), BoundingBox(Vec3(-1, 0, -1), Vec3(1, 2, 1)));
}

ArtInstall::~ArtInstall() {
    // As a member, files would otherwise be destroyed only after this body, when the install
    // folder has already been switched back.
    Close();
    SetInstallFolder(savedInstall);
}

void ArtInstall::Open() {
    // The old file system goes before the new one is built. The assignment below alone would
    // construct the new one first and destroy the old one after it.
    files.reset();
    DataFileSystem::Options options;
    options.installFolder = install;
    options.userFolder = user;
    files = std::make_unique<DataFileSystem>(options);
}

void ArtInstall::Close() { files.reset(); }

void ArtInstall::WriteBoxModel(const std::string& path, const BoundingBox& box, uint32_t colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Model model("box");
    model.InitEmpty();
    MeshBuilder builder(WeldMode::Plain);
    builder.AddBox(box, Matrix::Identity(), 1.0f, true, true);
    model.GetRoot().AddMesh(builder.CreateMesh(Material(Color::FromArgb(colour), nullptr, 0, true), false));
    ASSERT_TRUE(model.Save(path)) << path;
}

void ArtInstall::WriteBmp(const std::string& path, const Platform::Image& image) {
    WriteBytes(path, Content::EncodeBmp(image));
}

// JPEG is lossy, so pixels read back may differ slightly from the image; Near compares such
// colours with a tolerance.
void ArtInstall::WriteJpeg(const std::string& path, const Platform::Image& image) {
    WriteBytes(path, Content::EncodeJpeg(image, 95));
}

void ArtInstall::WriteTga(const std::string& path, const Platform::Image& image) {
    WriteBytes(path, Content::EncodeTga(image));
}

void ArtInstall::WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void ArtInstall::Touch(const std::string& path, int seconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Only whole seconds move, so the nanoseconds stay in range. The file must already exist, as
    // utimensat creates nothing.
    now.tv_sec += seconds;
    const timespec times[2] = {now, now};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

// The block is clipped to the image: a mark of 8 on a 4 by 4 image covers all of it, and a mark of
// 0 leaves the plain colour.
Platform::Image MarkedImage(int width, int height, uint32_t colour, uint32_t mark, int markSize) {
    Platform::Image image(width, height, colour);
    for (int y = 0; y < std::min(markSize, height); ++y) {
        for (int x = 0; x < std::min(markSize, width); ++x) {
            image.At(x, y) = mark;
        }
    }
    return image;
}

// Compares the three low bytes one by one and leaves the top byte, alpha, out. 0xFF102030 and
// 0x00122030 differ by 2 in one byte, so they are near at tolerance 2 but not at 1. The casts to
// int keep the difference from wrapping below zero.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

Platform::Image PreviewDevice::RenderToBitmap(const Transform& camera, Model* model, int32_t width, int32_t height,
                                              uint32_t background) {
    RenderSeen seen;
    seen.camera = camera;
    seen.root = model != nullptr ? model->GetRoot().GetMatrix() : Matrix();
    seen.background = background;
    seen.width = width;
    seen.height = height;
    // The range is copied during the call, since the view may change it again once the render is
    // over. Without a view both distances stay 0.
    if (view != nullptr) {
        view->GetClipRange(seen.nearClip, seen.farClip);
    }
    renders.push_back(seen);
    return MarkedImage(width, height, colour, mark, 8);
}

// The colour is noted before it is painted over, so a model that still carries an earlier paint
// shows up in coloursFound. A model without meshes adds no entry.
void RecordingOverrides::Apply(Model& model) {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    if (!meshes.empty()) {
        coloursFound.push_back(meshes.front()->material.color.ToArgb());
        meshes.front()->material.color = Color::FromArgb(paint);
    }
}

} // namespace art
