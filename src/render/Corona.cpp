// Coronas: the occlusion test of a moving camera, the fade, and the sprite's distance and cone fades.
#include "render/Corona.h"

#include "core/App.h"
#include "core/Settings.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

CoronaScene* s_coronaScene = nullptr;

} // namespace

void SetCoronaScene(CoronaScene* scene) { s_coronaScene = scene; }

CoronaScene* GetCoronaScene() { return s_coronaScene; }

// The distance fade starts at half the far distance: a far of 200 fades between 100 and 200. From
// NoFadeDistance up, near and far are equal and AlphaFor never divides by their difference.
Corona::Corona(const std::string& textureName, const Vec3& at, const Vec3& facing, float inner, float outer,
               float halfSize, float far, const Color& tint, const Control* ownerControl)
    : texture(::GetTexture(textureName, false)), position(at), direction(facing), innerAngle(inner), outerAngle(outer),
      size(halfSize), nearDistance(far < NoFadeDistance ? far * 0.5f : far), farDistance(far),
      colour(tint.r, tint.g, tint.b, 1.0f), lastTestTime(App::Get().GetGameTime() - TestInterval),
      owner(MakeHandle(ownerControl)) {}

void Corona::Update() {
    const float now = App::Get().GetGameTime();
    if (s_coronaScene != nullptr) {
        const Vec3 eye = s_coronaScene->GetCameraEye();
        const bool due = !tested || now - lastTestTime > TestInterval;
        // The camera's starting position lies far outside any usual scene, so the first update
        // passes this check too. A camera at rest starts no new test and the last result stands.
        if (due && (eye - lastCameraPos).LengthSquared() > TestMove * TestMove) {
            TestOcclusion();
            tested = true;
            lastTestTime = now;
            lastCameraPos = eye;
        }
    }
    // At a frame step of 0.02 s the fade moves by 0.16, so a full fade takes an eighth of a
    // second.
    const float step = FadeRate * App::Get().GetFrameStep();
    fade = visible ? std::min(1.0f, fade + step) : std::max(0.0f, fade - step);
}

void Corona::TestOcclusion() {
    if (s_coronaScene != nullptr) {
        visible = !s_coronaScene->IsBlocked(s_coronaScene->GetCameraEye(), position, owner);
    }
}

float Corona::AlphaFor(const Vec3& cameraPos) const {
    float alpha = fade;
    if (farDistance >= NoFadeDistance) {
        return alpha;
    }
    const float d = (position - cameraPos).Length();
    if (d >= farDistance) {
        return 0.0f;
    }
    if (d > nearDistance) {
        // With near 100 and far 200, a camera at 150 halves the alpha.
        alpha *= 1.0f - (d - nearDistance) / (farDistance - nearDistance);
    }
    if (outerAngle > 0.0f) {
        Vec3 toCamera = cameraPos - position;
        toCamera.Normalize();
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        const float a = std::acos(std::clamp(toCamera.Dot(direction), -1.0f, 1.0f));
        if (a >= outerAngle) {
            return 0.0f;
        }
        if (a > innerAngle) {
            // Here inner < a < outer, so the divisor is above 0. Inner 0.2, outer 0.6 and an angle
            // of 0.4 give 0.5, which leaves 0.75 of the alpha.
            const float over = (a - innerAngle) / (outerAngle - innerAngle);
            alpha *= 1.0f - over * over;
        }
    }
    return alpha;
}

void Corona::Submit(RenderContext& context) {
    const Settings* settings = App::Get().GetSettings();
    if (settings == nullptr || !settings->HasCoronas() || fade <= 0.0f) {
        return;
    }
    const float alpha = AlphaFor(context.GetCameraPos());
    if (alpha > 0.0f) {
        // The item keeps a reference, so the corona must outlive the drawing of the list.
        context.AddTransparent(new CoronaRenderItem(*this, alpha));
    }
}

void Corona::Draw(RenderContext& context, float alpha) {
    Color tint = colour;
    tint.Scale(alpha);
    context.DrawScreenSprite(position, texture.Get(), size, size, ShaderRow::Corona, tint.ToArgb());
}
