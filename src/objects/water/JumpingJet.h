// A jumping jet: a placed nozzle that shoots a glassy arc of water. Its set-up throws the water from the
// model's "fx_jet" marker along a ballistic path through the scene until it hits something, and wraps
// the path in a thin tube. In the walkthrough the jet waits its start delay, then switches on and off on
// its timer; each switch travels along the arc at 40 arc points a second, so the water leaps from the
// nozzle and lands, and the splash, its sound and the ripples below run only while water arrives.
#pragma once

#include "objects/water/ModelWaterFeature.h"
#include "render/Forward.h"
#include "render/MeshDeformer.h"
#include "render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JumpingJet : public PropertyClass<JumpingJet, ModelWaterFeature> {
    ENGINE_CLASS(JumpingJet, ModelWaterFeature)

public:
    static constexpr const char* Label = "Jumping Jet";
    static constexpr const char* ModelFile = "data\\jumpingjet\\jumping_jet.qvm";
    static constexpr const char* BumpTexture = "data\\effect\\waterfallbump.jpg";
    static constexpr const char* Splash = "jumpingjet_splash";
    static constexpr const char* SplashSound = "sound_jumpingjet_splash";
    static constexpr const char* JetPart = "fx_jet";
    // The arc: a point every 0.025 s of flight under 384 units per second squared, at most 2399 steps.
    static constexpr float ArcStep = 0.025f;
    static constexpr float FallPerStep = 9.6f;
    static constexpr int32_t MaxArcSteps = 2399;
    static constexpr float ArcRadius = 0.8f;
    static constexpr float PointsPerSecond = 40.0f;

    // Row ids.
    static constexpr int32_t RowTitle = 14;
    static constexpr int32_t RowAngle = 15;
    static constexpr int32_t RowDeadElevation = 16;
    static constexpr int32_t RowStartDelay = 17;
    static constexpr int32_t RowOnTime = 18;
    static constexpr int32_t RowOffTime = 19;
    static constexpr int32_t RowFlowRate = 20;
    static constexpr int32_t RowTravelTime = 21;

    JumpingJet(int32_t index, uint32_t magic);
    ~JumpingJet() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the jet's model at the position tilted up by the angle (degrees), its timer
    // and its flow.
    void Create(const Vec3& position, float angle, float newElevation, float onTime, float offTime, float startDelay,
                float flowRate);
    // Reloads the model and throws the arc again.
    void Setup();
    // Advances the water along the arc by the time since the last shift and shows it.
    void UpdateFlow();
    // Switches the jet on or off when its time is up.
    void StepOnOff();

    float GetFlowRate() const { return flowRate; }
    float GetOnTime() const { return onTime; }
    float GetOffTime() const { return offTime; }
    float GetStartDelay() const { return startDelay; }
    float GetTravelTime() const { return travelTime; }
    int32_t GetArcPointCount() const { return arcPointCount; }
    const std::vector<Vec3>& GetArcPoints() const { return arcPoints; }
    const std::vector<uint8_t>& GetWaterHistory() const { return history; }
    bool IsOn() const { return on; }
    float GetStartAt() const { return startAt; }
    float GetLastSwitch() const { return lastSwitch; }
    Mesh* GetJetMesh() const { return jetMesh.get(); }
    Handle GetSplashEffect() const { return splashEffect; }
    Handle GetSplashRipple() const { return splashRipple; }

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    // Only the editing tools' picks meet the jet: the water's own probes pass through it.
    void RayPick(RayQuery& query) override;
    // Only the selection picks meet the jet: nothing draped settles on it.
    bool OffersGround() const override { return false; }
    uint32_t GetListOrder() const override { return 21; }
    // A scaling drag moves the jet with the selection and keeps its size.
    void Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
               const Vec3& delta) override;

    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle() { return {RowTitle, Label}; }

    // The model drawn in the far-to-near pass.
    void DrawJet(RenderContext& context);

protected:
    void OnLoaded() override { Setup(); }
    // ---- ModelWaterFeature ----
    void BuildWater() override { Setup(); }

private:
    void BuildArc(ModelNode& part, const Vec3& centre, const Vec3& direction, const Matrix& parentMatrix);
    void StartSplash(const Vec3& at, Object* water);

    float flowRate = 50.0f;
    float transparency = 10.0f;
    float splashSize = 50.0f;
    int32_t splashVolume = 100;
    ResourceRef<Texture> bumpTexture;
    DeformerWave waveA{1.0f, 1.0f, 2.0f, 0.3f};
    DeformerWave waveB{1.25f, 4.0f, 2.0f, 0.3f};
    MeshDeformer deformer;
    std::unique_ptr<Mesh> jetMesh;
    std::vector<Vec3> arcPoints;
    float travelTime = 0.0f;
    int32_t arcPointCount = 0;
    bool on = true;
    float onTime = 0.0f;
    float offTime = 0.0f;
    float startDelay = 0.0f;
    float lastSwitch = 0.0f;
    float startAt = 0.0f;
    std::vector<uint8_t> history;
    float lastShift = 0.0f;
    Handle splashEffect;
    Handle splashSound;
    Handle splashRipple;
};
