// The sky: one scene object per document, a large textured box drawn around the eye before anything
// else. Its faces follow the time of day by texture name, the sun's glow stands in the walkthrough's
// sky by day and a moon sprite by night. The sky is never lit, picked or selected, and saves only the
// keys every object has.
#pragma once

#include "core/Resource.h"
#include "document/Object.h"
#include "render/Corona.h"
#include "render/Forward.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <memory>
#include <string>

class Skybox : public Object {
    ENGINE_CLASS(Skybox, Object)

public:
    static constexpr const char* ModelFile = "data\\skybox\\skybox.qvm";
    static constexpr const char* MoonTexture = "data\\skybox\\moon.tga";
    static constexpr const char* SunTexture = "data\\skybox\\sun.bmp";
    // The sky model is a box of half size 1, scaled to the default lot's size.
    static constexpr float ModelScale = 2688.0f;
    // The sun and the moon stand twice that far from the eye.
    static constexpr float SunDistance = 5376.0f;
    static constexpr float MoonHalfSize = 30.0f;
    static constexpr float SunRadius = 80.0f;
    // The drawing flag that turns the sky off.
    static constexpr uint32_t ViewFlagNoSky = 0x10;
    // The part of a face texture's name that names the time of day the model was made with.
    static constexpr const char* ModelTimeOfDay = "morning_";

    Skybox(int32_t index, uint32_t magic);
    ~Skybox() override;

    static ClassInfo& GetClassInfo();
    // The sky that registered last, null when none lives.
    static Skybox* GetSceneSky();

    // Takes the settings' time of day, scales the model and becomes the scene's sky.
    void Register();
    // Re-textures the sky for the settings' time-of-day entry of that index; the same index again does
    // nothing.
    void SetTimeOfDay(int32_t index);

    void Render(RenderContext* context) override;
    void Update() override;
    // A sky read while no scene is installed (a document read apart before it replaces the open one)
    // becomes the scene's sky only when it joins the scene.
    void Load(Persist* reader) override;
    void OnAdded() override;
    uint32_t GetRenderPriority() const override;
    BoundingBox GetBounds() override { return bounds; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }
    void RefreshModel() override;
    void MarkForRebuild() override { sunFlare.reset(); }
    // The sky cannot be selected: every call leaves it unselected.
    void SetSelected(bool selected) override;

    Model* GetModel() const { return skyModel.Get(); }
    Corona* GetSunFlare() const { return sunFlare.get(); }
    Texture* GetMoonTexture() const { return moonTexture.Get(); }
    int32_t GetTimeOfDayIndex() const { return timeOfDay; }

    // The name of a face texture for a time of day: the first "morning_" (in any case) has its seven
    // letters replaced by the name; a name without it comes back unchanged.
    static std::string FaceTextureFor(const std::string& textureName, const std::string& timeOfDayName);

private:
    void Draw(RenderContext& context);

    // The sky's own copy of the sky model, re-textured for each time of day.
    ResourceRef<Model> skyModel;
    BoundingBox bounds;
    std::unique_ptr<Corona> sunFlare;
    ResourceRef<Texture> moonTexture;
    int32_t timeOfDay = -1;
};

// The seams through which the scene's services reach the sky without knowing its class: the sky the
// scene has just made registers, and a change of the time of day re-textures the scene's sky.
void RegisterSceneSky(Object* sky);
void SetSceneSkyTimeOfDay(int32_t index);
