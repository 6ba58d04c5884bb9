// Test readers: JPEG through libjpeg, little-endian fields, whole files.
#include "content/Decode.h"

#include "common/JpegError.h"

#include <fstream>
#include <iterator>

namespace ContentTest {

std::vector<uint8_t> ReadFile(const std::string& path) {
    // Binary mode keeps Windows from translating line ends, which would shift the offsets the
    // tests read at. An empty file and an unreadable one both come back as no bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Low byte first: 0x22 followed by 0x56 gives 0x5622, which is 22050. at() throws past the end, so
// a truncated file fails the test.
uint32_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8;
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return U16At(bytes, offset) | U16At(bytes, offset + 2) << 16;
}

namespace {

bool Decompress(const std::vector<uint8_t>& bytes, Platform::Image& image) {
    jpeg_decompress_struct info;
    Content::JpegError error;
    info.err = Content::InstallJpegError(error);
    // Set before the first libjpeg call, so that an error in the calls below returns here with a
    // nonzero value and ends in false.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&info, TRUE);
    // Must come between reading the header and starting; it makes a grey file deliver three bytes
    // per texel too, as the loop below expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
    // The row comes from libjpeg's own pool: nothing with a destructor may live across the long jump.
    JSAMPARRAY rows =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 3, 1);
    JSAMPROW row = rows[0];
    while (info.output_scanline < info.output_height) {
        int y = int(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < image.width; ++x) {
            image.At(x, y) =
                0xFF000000u | uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

// A failure partway may leave the image sized and half filled, so a fresh empty one is returned
// instead.
Platform::Image DecodeJpeg(const std::vector<uint8_t>& bytes) {
    Platform::Image image;
    if (bytes.empty() || !Decompress(bytes, image)) {
        return Platform::Image();
    }
    return image;
}

} // namespace ContentTest
