/*
 * Keeps one registered sky per scene and draws it around the eye. Register picks up the settings'
 * time of day, which makes SetTimeOfDay load a new model instance and rename its face textures,
 * then scales the model and publishes the sky through a file-level pointer. The sun's flare has a
 * separate life: RefreshModel creates it, Update moves it with the camera, and Draw submits it in
 * place of the moon. Registering also installs the scene through which coronas find the camera and
 * test whether they are hidden.
 */
#include "objects/ambient/Skybox.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/GroundPriorities.h"
#include "document/ModelIterators.h"
#include "document/RayQuery.h"
#include "document/SceneHost.h"
#include "document/SceneQueries.h"
#include "document/View.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cstring>

namespace {

ClassInfoOf<Skybox> s_skyboxClass;
// Does not own the sky: Register sets it and the destructor clears it.
Skybox* s_sceneSky = nullptr;

// The scene behind every corona: the view's camera and rays through the document's objects. Every
// document has its sky, so the sky puts it in place when it registers.
class DocumentCoronaScene final : public CoronaScene {
public:
    Vec3 GetCameraEye() const override {
        const View* view = View::Get();
        // Without a view the eye falls back to the origin.
        return view != nullptr ? view->GetCurrentCamera().eye : Vec3(0, 0, 0);
    }
    bool IsBlocked(const Vec3& from, const Vec3& to, Handle owner) const override {
        // The answer is only yes or no, so the ray asks for the first hit. The owner is resolved
        // from its handle at each call, so no object pointer is kept between frames.
        return CastRayIntoScene(from, to, nullptr, nullptr, nullptr, ResolveObjectHandle(owner), nullptr,
                                RayQueryFlags::FirstHit, 0, RayCaller::Corona);
    }
};

DocumentCoronaScene s_coronaScene;

// Gives null for missing settings or an index outside the table. The sky's starting index of -1 is
// one of those, so a sky that has taken no time of day draws no moon and gets no flare.
const TimeOfDay* TimeOfDayEntry(int32_t index) {
    Settings* settings = App::Get().GetSettings();
    if (settings == nullptr || index < 0 || index >= TimeOfDayCount) {
        return nullptr;
    }
    return &settings->GetTimeOfDay(index);
}

// True only while a scene host exists and runs in real time; Draw shows the flare and the moon
// under this condition alone.
bool InWalkthrough() {
    SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsRealtime();
}

// Where the sun or the moon stands for the eye: against the direction sunlight travels, far out.
Vec3 SkyLightPosition(const Vec3& eye) {
    Settings* settings = App::Get().GetSettings();
    const Vec3 direction = settings != nullptr ? settings->GetTimeOfDay().sunDirection : Vec3(0, -1, 0);
    // With the fallback direction (0, -1, 0), an eye at (10, 0, 5) gives (10, 5376, 5), straight
    // overhead.
    return eye - direction * Skybox::SunDistance;
}

} // namespace

Skybox::Skybox(int32_t index, uint32_t magic) : Object(index, magic) {
    // The sky takes no part in the lightmaps.
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
    flags |= ObjectFlags::OnePerScene;
}

Skybox::~Skybox() {
    // A later sky may have registered since, and its pointer must survive the end of this one.
    if (s_sceneSky == this) {
        s_sceneSky = nullptr;
    }
    sunFlare.reset();
    moonTexture.Release();
    skyModel.Release();
}

ClassInfo& Skybox::GetClassInfo() { return s_skyboxClass; }

Skybox* Skybox::GetSceneSky() { return s_sceneSky; }

uint32_t Skybox::GetRenderPriority() const { return GroundPriority::Sky; }

// The time of day comes first because it supplies the model that is scaled next. Registering again
// is harmless: an unchanged index keeps the model, and the same scale is set rather than
// multiplied in.
void Skybox::Register() {
    if (Settings* settings = App::Get().GetSettings()) {
        SetTimeOfDay(settings->GetTimeOfDayIndex());
    } else {
        App::Get().Log("Skybox::Register: no settings, the sky keeps its textures");
    }
    if (skyModel) {
        skyModel->GetRoot().SetMatrix(Matrix::Scaling(ModelScale, ModelScale, ModelScale));
    }
    s_sceneSky = this;
    // A corona scene that is already installed stays. The one given here has static storage, so it
    // outlives every sky.
    if (GetCoronaScene() == nullptr) {
        SetCoronaScene(&s_coronaScene);
    }
    // A single point at the origin, so the huge box never shows up in the bounds this object
    // reports.
    bounds = BoundingBox(Vec3(0, 0, 0), Vec3(0, 0, 0));
}

std::string Skybox::FaceTextureFor(const std::string& textureName, const std::string& timeOfDayName) {
    const char* found = FindNoCase(textureName.c_str(), ModelTimeOfDay);
    if (found == nullptr) {
        return textureName;
    }
    const size_t at = static_cast<size_t>(found - textureName.c_str());
    // Everything from the underscore on is kept.
    const size_t underscore = at + std::strlen(ModelTimeOfDay) - 1;
    // For "sky_morning_north.tga" and "noon", the match starts at 4 and the underscore is at 4 + 8
    // - 1 = 11, which gives "sky_noon_north.tga".
    return textureName.substr(0, at) + timeOfDayName + textureName.substr(underscore);
}

void Skybox::SetTimeOfDay(int32_t index) {
    if (index == timeOfDay) {
        return;
    }
    const TimeOfDay* entry = TimeOfDayEntry(index);
    // An index without an entry leaves the current index, model and moon as they were.
    if (entry == nullptr) {
        App::Get().Log("Skybox::SetTimeOfDay: no time of day %d", index);
        return;
    }
    timeOfDay = index;

    // A fresh instance each time, so the faces always start from the model's own names.
    Model* fresh = GetModelInstance(ModelFile, "");
    if (fresh == nullptr) {
        App::Get().Log("Skybox::SetTimeOfDay: no sky model");
        return;
    }
    if (skyModel) {
        // Register scales the model only once, so the replacement has to inherit the matrix or the
        // sky would shrink to its unscaled size.
        fresh->GetRoot().SetMatrix(skyModel->GetRoot().GetMatrix());
    }
    skyModel = fresh;

    ModelMeshIterator meshes(skyModel.Get());
    while (Mesh* mesh = meshes.Next()) {
        mesh->material.SetShader(ShaderRow::Sky);
        Texture* base = mesh->material.baseTexture.Get();
        if (base == nullptr) {
            // A mesh without a base texture still gets the sky shader but has no name to derive a
            // face from.
            continue;
        }
        const std::string& name = base->GetName();
        const std::string wanted = FaceTextureFor(name, entry->name);
        // Only a name that really changes costs a texture lookup; faces without the time-of-day
        // part keep the texture they have.
        if (wanted != name) {
            mesh->material.baseTexture = ::GetTexture(wanted, false);
        }
    }

    if (entry->night) {
        moonTexture = ::GetTexture(MoonTexture, true);
    } else {
        // Draw tests for this texture, so releasing it by day also keeps the moon from being
        // drawn.
        moonTexture.Release();
    }
}

void Skybox::Render(RenderContext* context) {
    if (context != nullptr) {
        Draw(*context);
    }
}

// The sky box goes first so that the scene covers it, then the flare or the moon. The box is drawn
// in the editor too; the two lights need the walkthrough.
void Skybox::Draw(RenderContext& context) {
    Device* device = Device::GetCurrent();
    Settings* settings = App::Get().GetSettings();
    // A captured static scene already holds the sky.
    if ((device != nullptr && device->GetCaptureState() == CaptureState::Captured) ||
        (settings != nullptr && (settings->viewFlags & ViewFlagNoSky) != 0)) {
        return;
    }

    if (skyModel) {
        // The view's own lens, so the sky meets the scene at the same angles; an off-screen picture has a
        // lens of its own, whatever the main view shows.
        Matrix projection = context.GetProjection();
        if (const View* view = View::Get(); view != nullptr && device != nullptr && !device->IsRenderingOffscreen()) {
            const Rect viewport = device->GetViewportRect();
            // The height is raised to at least 1 so that a collapsed viewport cannot divide by
            // zero; 1600 by 900 gives about 1.78.
            const float aspect = float(viewport.GetWidth()) / float(std::max<int32_t>(1, viewport.GetHeight()));
            projection = PerspectiveFov(view->GetCurrentCamera().fov, aspect, view->GetNearClip(), view->GetFarClip());
        }
        // The eye stays at the centre of the box: only the turn of the view applies.
        Matrix turn = context.GetView();
        // Keeping the translation would let the camera move towards the walls of the box, and the
        // sky would seem near.
        turn.SetTranslation(0, 0, 0);
        {
            RenderContext skyContext(Transform(turn), projection);
            skyModel->Draw(skyContext);
        }
        // The box was drawn through a context of its own with other matrices, so the caller's
        // context begins its frame again before anything else uses it.
        context.BeginFrame();
    }

    if (!InWalkthrough()) {
        return;
    }
    if (sunFlare != nullptr) {
        sunFlare->Submit(context);
        // A flare takes the place of the moon, so the two are never drawn together.
        return;
    }
    const TimeOfDay* entry = TimeOfDayEntry(timeOfDay);
    if (entry != nullptr && entry->night && moonTexture.Get() != nullptr) {
        const Vec3 eye = context.GetCameraPos();
        // The eye's height is left out, so the moon does not rise and fall with the camera, while
        // x and z still follow it.
        context.DrawScreenSprite(SkyLightPosition(Vec3(eye.x, 0, eye.z)), moonTexture.Get(), MoonHalfSize, MoonHalfSize,
                                 ShaderRow::Sprite2D, RenderContext::White);
    }
}

// The flare is created at the origin and gets its real place here, so this has to run before the
// flare is in the right spot.
void Skybox::Update() {
    if (sunFlare == nullptr) {
        return;
    }
    const View* view = View::Get();
    const Vec3 eye = view != nullptr ? view->GetCurrentCamera().eye : Vec3(0, 0, 0);
    sunFlare->SetPosition(SkyLightPosition(eye));
    sunFlare->Update();
}

void Skybox::Load(Persist* reader) {
    Object::Load(reader);
    if (GetSceneHost() != nullptr) {
        Register();
    }
}

void Skybox::OnAdded() {
    // The sky may already have registered while loading; a second pass is needed only if it is not
    // the current one.
    if (s_sceneSky != this) {
        Register();
    }
}

// Creates the flare only for an entry with a visible sun, with coronas switched on and a device
// that is not software. Returning early does not remove an existing flare; MarkForRebuild does
// that.
void Skybox::RefreshModel() {
    Device* device = Device::GetCurrent();
    Settings* settings = App::Get().GetSettings();
    const TimeOfDay* entry = TimeOfDayEntry(timeOfDay);
    if ((device != nullptr && device->IsSoftware()) || entry == nullptr || !entry->sunVisible || settings == nullptr ||
        !settings->HasCoronas()) {
        return;
    }
    // The sun is as bright from every side and at every distance.
    sunFlare = std::make_unique<Corona>(SunTexture, Vec3(0, 0, 0), Vec3(0, -1, 0), 0.0f, 0.0f, SunRadius,
                                        Corona::NoFadeDistance, Color(1, 1, 1, 1), nullptr);
}

void Skybox::SetSelected(bool selected) {
    (void)selected;
    flags &= ~ObjectFlags::Selected;
}

void RegisterSceneSky(Object* sky) {
    // The kind is checked before the cast because the caller passes a plain object; null and other
    // kinds are ignored.
    if (sky != nullptr && sky->IsKindOf(Skybox::ClassId)) {
        static_cast<Skybox*>(sky)->Register();
    }
}

void SetSceneSkyTimeOfDay(int32_t index) {
    // Without a registered sky the change is dropped here, and Register later reads the index from
    // the settings.
    if (Skybox* sky = Skybox::GetSceneSky()) {
        sky->SetTimeOfDay(index);
    }
}
