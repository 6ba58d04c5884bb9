// Fuzz target: the DDS reader on arbitrary bytes, and the expansion of every surface it accepts.
#include "FuzzImage.h"
#include "platform/decode/ImageDds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::DdsImage dds;
    if (!Platform::ReadDds(FuzzImage::Input(data, size), dds, "fuzz")) {
        return 0;
    }
    if (dds.surfaces.size() != size_t(dds.faceCount) * size_t(dds.levelCount)) {
        __builtin_trap();
    }
    for (int face = 0; face < dds.faceCount; ++face) {
        for (int level = 0; level < dds.levelCount; ++level) {
            Platform::Image image;
            bool accepted = dds.Decompress(face, level, image);
            FuzzImage::Check(accepted, image);
            if (!accepted) {
                __builtin_trap(); // every surface that was read can be expanded
            }
        }
    }
    return 0;
}
