// A stream: a path whose strip of simulated water runs downhill from its higher end to its lower end. The
// ground under it is painted like any path; the water is a ripple surface whose rows scroll along the
// flow. Where the strip lies over a pond or another stream it hides below that water, fading out over its
// last 24 units, and it cannot climb: ground that rises against the flow hides the water there, and a row
// hidden whole cuts the rest of the strip off. At the walkthrough's start its ends are coupled to the
// water under them, so that ripples pass from the pond above into the stream and from the stream on.
#pragma once

#include "objects/landscape/Path.h"
#include "objects/water/RippleSurface.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class WaterRippleEmitter;

// What lies under a point of a stream's strip: the height of the highest surface there, and whether that
// surface is the water of a pond or of another stream.
struct StreamGround {
    float height = 0.0f;
    bool water = false;
};
using StreamGroundProbe = std::function<StreamGround(const Vec3& point)>;

// The strip of water between two banks that run from the upstream end, before its shore is softened: the
// grid's vertices with their alpha, whether rising ground cut the strip off, and the coarse pick strip of
// the banks.
struct StreamStrip {
    int32_t columns = 0;
    int32_t rows = 0;
    float length = 0.0f;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> colors;
    bool cutOff = false;
    std::vector<Vec3> pickPoints;
    std::vector<uint16_t> pickIndices;
};
// False, with nothing built, for banks of fewer than two points or a strip shorter than 1e-6.
bool BuildStreamStrip(const std::vector<Vec3>& bankA, const std::vector<Vec3>& bankB, const StreamGroundProbe& probe,
                      StreamStrip& out);

class Stream : public PropertyClass<Stream, Path> {
    ENGINE_CLASS(Stream, Path)

public:
    static constexpr const char* Label = "Stream";
    static constexpr float MinWidth = 24.0f;
    static constexpr float MaxWidth = 120.0f;
    static constexpr float DefaultWidth = 42.0f;
    static constexpr int32_t RowTitle = 10;
    // Percent: the rows scroll with a flow of 0.2, the water is drawn with opacity 0.7.
    static constexpr float Flow = 20.0f;
    static constexpr float Transparency = 30.0f;
    // One vertex every 2 units, at most 180 a side; the pick strip has a cross-section every 8 units.
    static constexpr float GridSpacing = 2.0f;
    static constexpr int32_t MaxGrid = 180;
    // The water stands this far above the ground, and hides this far below other water.
    static constexpr float WaterLift = 2.0f;
    static constexpr float UnderWaterDepth = 1.75f;
    // Over other water the strip fades out over its last this many units.
    static constexpr float FadeLength = 24.0f;

    Stream(int32_t index, uint32_t magic);
    ~Stream() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the open centre line through the points with a width per point.
    void Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, const std::vector<float>& widths);
    // An emitter on the inner vertex of the water nearest to the position; null without water.
    WaterRippleEmitter* SpawnRipple(const Vec3& position, float strength, float rate, Object* owner);
    // Builds the strip between the two banks, both running from the upstream end.
    void BuildWater(const std::vector<Vec3>& bankA, const std::vector<Vec3>& bankB);
    // Couples the strip's ends to the pond or stream under them (the walkthrough's start, after every
    // water object has built its water).
    void LinkWaterEnds();

    RippleSurface* GetWaterSurface() const { return water.get(); }
    bool IsCutOff() const { return cutOff; }
    const std::vector<Vec3>& GetPickPoints() const { return pickPoints; }
    const std::vector<uint16_t>& GetPickIndices() const { return pickIndices; }
    // The banks of the last rebuild, from the upstream end.
    const std::vector<Vec3>& GetBankA() const { return bankA; }
    const std::vector<Vec3>& GetBankB() const { return bankB; }

    // ---- Region ----
    void Rebuild(int32_t level) override;
    bool RenderGround(RenderContext* context) override;

    // ---- Object ----
    void RayPick(RayQuery& query) override;
    void RebuildNow() override { Rebuild(3); }
    // Over any of the boxes, the strip settles again on the surfaces under it.
    void OnGroundChanged(const std::vector<BoundingBox>& boxes) override;
    void RefreshModel() override { LinkWaterEnds(); }
    void MarkForRebuild() override;
    // The water surface and the banks go too.
    void ReleaseBuild() override;

    // The path's rows and keys, with the stream's narrower width.
    static const PropertyTable<Region>& GetPropertyTable();
    static PanelTitle GetTitle() { return {RowTitle, Label}; }

private:
    std::unique_ptr<RippleSurface> water;
    std::vector<Vec3> pickPoints;
    std::vector<uint16_t> pickIndices;
    std::vector<Vec3> bankA;
    std::vector<Vec3> bankB;
    bool cutOff = false;
};
