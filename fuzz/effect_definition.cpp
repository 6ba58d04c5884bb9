// Fuzz target: an effect definition over arbitrary bytes, read as the effect library reads the files under
// data\effect\ and then run as the walkthrough runs the effect it makes: started at a point of the garden,
// a dozen frames of updates (particles spawned, moved, aged and recycled; lights and their coronas; sounds
// placed) and a draw through the software device. A definition that reads must never end the program
// however its numbers are made. Seeds: the shipped definitions (fuzz/make_seeds.py).
#include "FuzzDocument.h"

#include "core/MemoryStream.h"
#include "core/PropertyList.h"
#include "document/Effect.h"
#include "objects/ambient/EffectLibrary.h"
#include "render/Transform.h"
#include "sound/SoundSystem.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DocumentWorld& world = fuzz::GetDocumentWorld();
    // Sounds play on the sound library's silent output, as on a machine without a sound card that has one.
    static const std::unique_ptr<SoundSystem> s_sound = [] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        auto sound = std::make_unique<SoundSystem>();
        sound->Init(nullptr);
        return sound;
    }();
    if (size > UINT32_MAX) {
        return 0;
    }
    MemoryStream stream;
    stream.SetData(data, static_cast<uint32_t>(size));
    PropertyList properties;
    if (properties.Load(stream)) {
        EffectLibrary library;
        library.AddEntry("fuzz", std::move(properties));
        const Vec3 at(1344, 24, 1344);
        if (Effect* effect = library.CreateEffect("fuzz", at, Vec3(1, 1, 1))) {
            for (int frame = 0; frame < 12; ++frame) {
                fuzz::RunFrame(0.1f);
                effect->UpdateEffect();
            }
            Transform camera;
            camera.SetLookAt(at + Vec3(0, 60, -240), at, Vec3(0, 1, 0));
            world.draw = [effect](RenderContext& context) { effect->Render(&context); };
            (void)world.device->RenderToBitmap(camera, nullptr, 64, 48, 0xFF000000u);
            world.draw = nullptr;
            App::Get().DestroyControl(effect);
        }
    }
    fuzz::EndInput();
    return 0;
}
