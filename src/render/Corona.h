// Coronas: the glow sprite of a light. A sprite of fixed pixel size over the light's position that fades
// with the distance and with the angle between the light's direction and the camera, and fades in and
// out over a few frames when something comes between it and the camera. The light effects make one per
// light that has a glow, the sky one for the sun; owners update it every frame and submit it while they
// render. Nothing is drawn while the "Coronas" setting is off.
#pragma once

#include "core/Forward.h"
#include "core/Handle.h"
#include "core/Resource.h"
#include "geometry/Color.h"
#include "geometry/Vector.h"
#include "render/Forward.h"
#include "render/RenderItem.h"
#include "render/Texture.h"

#include <string>

// What a corona asks of the scene it shines in: the sky supplies it (objects/ambient/Skybox.cpp) when it
// becomes the scene's. While none is installed a corona has no camera to test from and keeps the result of
// its last test.
class CoronaScene {
public:
    virtual ~CoronaScene() = default;
    // The eye of the camera the view looks through.
    virtual Vec3 GetCameraEye() const = 0;
    // Whether the terrain or any object lies on the segment, with the owner's object (while its handle
    // still resolves) left out.
    virtual bool IsBlocked(const Vec3& from, const Vec3& to, Handle owner) const = 0;
};

// Not owned; null uninstalls.
void SetCoronaScene(CoronaScene* scene);
CoronaScene* GetCoronaScene();

class Corona {
public:
    // A far distance of this or more turns the distance and cone fades off.
    static constexpr float NoFadeDistance = 9999999.0f;
    // Seconds of simulation time between two occlusion tests of a moving camera.
    static constexpr float TestInterval = 0.1f;
    // How far the camera must have moved (in units) for a new test.
    static constexpr float TestMove = 1.0f;
    // The fade's change per second.
    static constexpr float FadeRate = 8.0f;

    // Angles in radians; an outer angle of 0 turns the cone fade off. The size is the sprite's half width
    // and half height in pixels. The owner's object is left out of the occlusion test; null for none.
    Corona(const std::string& textureName, const Vec3& position, const Vec3& direction, float innerAngle,
           float outerAngle, float size, float farDistance, const Color& colour, const Control* owner);

    Corona(const Corona&) = delete;
    Corona& operator=(const Corona&) = delete;

    // Once per frame: the occlusion test when it is due, then the fade towards the result.
    void Update();
    // Queues the sprite on the transparent list when the setting is on and anything of it shows.
    void Submit(RenderContext& context);
    // The sprite at the light's position in the colour times alpha.
    void Draw(RenderContext& context, float alpha);
    // Whether the eye of the camera sees the light's position.
    void TestOcclusion();

    void SetPosition(const Vec3& value) { position = value; }
    const Vec3& GetPosition() const { return position; }
    float GetNearDistance() const { return nearDistance; }
    float GetFarDistance() const { return farDistance; }
    float GetSize() const { return size; }
    Texture* GetTexture() const { return texture.Get(); }
    bool IsVisible() const { return visible; }
    float GetFade() const { return fade; }

private:
    // The fade after the distance and cone fades for a camera at that position.
    float AlphaFor(const Vec3& cameraPos) const;

    ResourceRef<Texture> texture;
    Vec3 position;
    Vec3 direction;
    float innerAngle;
    float outerAngle;
    float size;
    float nearDistance;
    float farDistance;
    Color colour;
    bool visible = false;
    float fade = 0.0f;
    // The first update always tests, whatever the clock says.
    bool tested = false;
    float lastTestTime;
    Vec3 lastCameraPos{NoFadeDistance, NoFadeDistance, NoFadeDistance};
    Handle owner;
};

// One corona's sprite on the transparent list. Its distance is 0, so coronas come after everything else
// of a flush.
class CoronaRenderItem : public RenderItem {
public:
    CoronaRenderItem(Corona& drawn, float spriteAlpha) : RenderItem(0.0f), corona(drawn), alpha(spriteAlpha) {}
    void Draw(RenderContext& context) override { corona.Draw(context, alpha); }

private:
    Corona& corona;
    float alpha;
};
