// The shell of a house: from its footprint outline and a few numbers, the node tree of its model. One wall
// quad per footprint edge, trim posts at the corners, a pitched roof over any outline from the weighted
// straight skeleton (each wall's roof plane at the pitch, or nearly upright for a gable end), eaves and rakes
// that overhang the walls, fascia bands and soffits under them, gable triangles in the wall material, and a
// floor slab under a raised house; or a flat roof at the top of the walls. Doors and windows are models of
// their own laid onto the walls; nothing is cut out of them.
//
// Everything is in world coordinates, inches, Y up. The whole tree is built anew on every call.
#pragma once

#include "document/Forward.h"
#include "geometry/Forward.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstdint>
#include <vector>

namespace Shell {

// A roof below this pitch (in degrees) is flat.
constexpr float FlatRoofPitch = 0.017453292f;
// The slope of a gable wall's roof plane: 89.5 degrees.
constexpr float GableSlope = 1.5620697f;
// Footprint points closer than this to a neighbour are dropped.
constexpr float ClosePointTolerance = 2.0f;
// Points of two roof faces are the same within this, per coordinate.
constexpr float FaceMatchTolerance = 0.5f;
// Corner posts stand where the walls turn by at least 20 degrees.
constexpr float CornerTrimAngle = 0.3490658f;
constexpr float TrimThickness = 0.5f;
// The eaves stop this short of where the overhang would make roof edges cross.
constexpr float OverhangMargin = 0.1f;
constexpr float WallTextureScale = 1.0f / 48.0f;
constexpr float RoofTextureScale = 0.02f;
constexpr float SlabTextureScale = 0.01f;
// No overhang limit.
constexpr float NoLimit = 9999999.0f;

constexpr const char* WallDetailTexture = "data\\building\\wall\\detail\\wall_detail.jpg";
constexpr const char* TrimDetailTexture = "data\\building\\wall\\detail\\trim_detail.jpg";

} // namespace Shell

// One face of the roof over one footprint edge, or the gable triangle over a gable wall.
struct RoofFace {
    // Starting with the eave: point 0 is the edge's start corner, point 1 its end corner, then the
    // skeleton's points back towards point 0. Heights are above the wall top.
    std::vector<Vec3> points;
    // A gable face: its gable number at every point. A roof face: for the edge from point j to point j + 1,
    // the number of the gable face that it borders there (a rake), else 0.
    std::vector<int32_t> gableIds;
    Vec3 normal;
    // Moving point j by t times its direction moves the eave, and each rake, outward by t, the ends sliding
    // down the neighbouring roof lines; zero for gable faces.
    std::vector<Vec3> offsetDirections;
    Matrix textureMatrix;
    // 0 for a roof face; 1, 2, 3 ... for the gable faces in footprint-edge order.
    int32_t gableNumber = 0;

    bool IsGable() const { return gableNumber != 0; }
};

// The numbers of a shell besides its outline.
struct ShellStyle {
    float roofPitch = 45.0f; // degrees
    Texture* roofTexture = nullptr;
    Texture* wallTexture = nullptr;
    uint32_t trimColor = 0xFFFFD2A6;
    float wallHeight = 120.0f;
    float elevation = 0.0f;
    float overhang = 12.0f;
    float fasciaWidth = 4.0f;
    // 0 for none.
    float cornerTrimWidth = 4.0f;
};

// Replaces the model's tree by the shell of the outline, whose data channel 0 flags each wall (the edge
// that starts at a point) as a gable end. The floor height (the lowest ground along the outline's curve
// plus the elevation) is written out, and every outline point is set to it. False, logged, when fewer than
// three usable footprint points remain (the model keeps an empty root and the points keep their heights)
// or when the roof cannot be built (walls and trim are built, the roof is left out).
bool BuildBuildingShell(Model& model, ControlPointOutline& outline, const ShellStyle& shell, float& floorHeight);

// The roof faces of a footprint (one per edge, each edge rising at its slope in radians): traced from the
// roof skeleton, with their normals, gable numbers, rakes and overhang directions. False, logged, when the
// skeleton cannot roof the footprint.
bool BuildRoof(std::vector<RoofFace>& faces, const std::vector<Vec3>& footprint, const std::vector<float>& slopes);
// The face of the skeleton over the edge from a to b: a, b, then the skeleton's points from b's side back to
// a's. False when no line runs from a to b or the walk breaks off.
bool TraceRoofFace(const std::vector<SkeletonLine>& lines, const Vec3& a, const Vec3& b, std::vector<Vec3>& polygon);
// The largest overhang up to the one given at which no eave or rake of the faces collapses (NoLimit when
// none would), and the move of every face point out by that much, less the margin and never inward.
float MaxSafeOverhang(const std::vector<RoofFace>& faces, float overhang);
void ExtendRoofOverhang(std::vector<RoofFace>& faces, float overhang);

// The pieces, each adding meshes to a node. The footprint runs clockwise seen from above (its outward edge
// normals are the edge directions crossed with up), at height 0.
void BuildWalls(ModelNode& node, const std::vector<Vec3>& footprint, float floor, float wallHeight,
                const Material& material);
void BuildCornerTrim(ModelNode& node, const std::vector<Vec3>& footprint, float floor, float wallHeight, float width,
                     const Material& material);
// The footprint as one flat polygon facing along the normal, textured from above; the node's matrix lifts
// it to the height.
void BuildFlatSlab(ModelNode& node, const std::vector<Vec3>& footprint, float height, const Vec3& normal,
                   const Material& material);
// The roof faces into the roof node; the gable faces, raised by gableLift to stand on their walls, into the
// wall node.
void BuildRoofMeshes(ModelNode& roof, ModelNode& walls, const std::vector<RoofFace>& faces, float gableLift,
                     const Material& roofMaterial, const Material& wallMaterial);
void BuildFascia(ModelNode& roof, const std::vector<RoofFace>& faces, float fasciaWidth, const Material& material);
