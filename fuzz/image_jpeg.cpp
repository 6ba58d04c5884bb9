// Fuzz target: the JPEG reader on arbitrary bytes.
#include "FuzzImage.h"
#include "platform/decode/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::Image image;
    FuzzImage::Check(Platform::DecodeJpeg(FuzzImage::Input(data, size), image, "fuzz"), image);
    return 0;
}
