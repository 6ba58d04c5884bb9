// Fuzz target: choosing the reader by signature or name. The first byte picks the name's extension,
// the rest is the file.
#include "FuzzImage.h"
#include "platform/decode/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static const char* const names[] = {"a.tga", "a.bmp", "a.png", "a.jpg", "a.dds", "a"};
    Platform::Image image;
    const char* name = names[data[0] % 6];
    FuzzImage::Check(Platform::DecodeImage(FuzzImage::Input(data + 1, size - 1), name, image), image);
    return 0;
}
