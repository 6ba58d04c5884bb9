// Fuzz target: the WAV reader on arbitrary bytes.
#include "platform/decode/Wave.h"
#include "FuzzImage.h"

// Decodes the input as a wave and traps when an accepted one has no positive frame size, a partial
// frame or more samples than input bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::Wave wave;
    if (Platform::DecodeWave(FuzzImage::Input(data, size), wave, "fuzz")) {
        const int frame = wave.format.BlockAlign();
        if (frame <= 0 || wave.samples.size() % size_t(frame) != 0 || wave.samples.size() > size) {
            __builtin_trap();
        }
    }
    return 0;
}
