// Fuzz target: the model file reader over arbitrary bytes, then what a read model is used for (bounds,
// picking, the screen-free tree operations) and a write and second read of what came in. Seeds: the
// generated models under the build's data/default and data/test folders.
#include "core/App.h"
#include "core/MemoryStream.h"
#include "render/MeshRayQuery.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Every texture a model names reads as a small grey image, so no input reaches the missing-default path.
class AnyTextureReader : public TextureFileReader {
public:
    bool ReadImage(const std::string&, Platform::Image& out, bool& tga) override {
        out = Platform::Image(2, 2, 0xFF808080);
        tga = false;
        return true;
    }
    bool Exists(const std::string&) override { return true; }
    bool ReadCubeImage(const std::string&, std::array<std::vector<Platform::Image>, 6>&) override { return false; }
};

AnyTextureReader s_reader;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) {
        return 0;
    }
    App& app = App::Get();
    app.SetCurrentTime(1000);
    SetTextureFileReader(&s_reader);
    app.CreateLibraries();
    {
        Model model("fuzz.qvm");
        MemoryStream stream;
        stream.SetData(data, uint32_t(size));
        if (model.Read(stream)) {
            model.GetBounds();
            model.GetTriangleCount();
            model.FindNode("bone");
            MeshRayQuery query(Vec3(0, 1000, 0), Vec3(0, -1000, 0), RayQueryFlags::Objects | RayQueryFlags::Water);
            model.HitTest(query, false);

            MemoryStream written;
            written.SetSize(uint32_t(size) + 4096);
            if (!model.Write(written)) {
                std::abort(); // what was read must fit what it was read from
            }
            uint32_t length = written.Tell();
            written.Truncate(length);
            written.Seek(0);
            Model again("again.qvm");
            if (!again.Read(written)) {
                std::abort();
            }
        }
    }
    app.DeleteLibraries();
    SetTextureFileReader(nullptr);
    return 0;
}
