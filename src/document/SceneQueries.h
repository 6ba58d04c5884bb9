// Walking the scene's objects and asking the scene about rays and the ground under a point.
#pragma once

#include "core/Forward.h"
#include "document/Forward.h"
#include "geometry/BoundingBox.h"
#include "geometry/Spline.h"
#include "geometry/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SceneObjectList;

// The scene's objects in list order. The list must not change while an iterator walks it.
class SceneObjectIterator {
public:
    // Over the document's objects (the installed scene host); over nothing while there is none.
    SceneObjectIterator();
    explicit SceneObjectIterator(const SceneObjectList& list);
    // The next object, null at the end.
    Object* Next();
    // The next object of the class or derived from it, null at the end.
    Object* NextOfKind(int32_t classId);
    // The next region, path, pond or stream.
    Object* NextRegion();
    // The next house.
    Object* NextBuilding();
    void Restart() { position = 0; }

private:
    const SceneObjectList* list = nullptr;
    size_t position = 0;
};

// The objects of the class (or derived from it) that an object may hang on: the scene's in list order and,
// while a document or a paste is read, the objects read before it (which join the scene only once the whole
// block is read), in the order they were read.
std::vector<Object*> ObjectsOfKindToAttachTo(int32_t classId, const Persist* reader);

// Casts a ray from one point to another into the scene. On a hit the asked outputs get the hit point,
// its normal, the object and its sub-index, and the result is true; otherwise they get (0, 0, 0),
// (0, 1, 0), null and 0.
bool CastRayIntoScene(const Vec3& from, const Vec3& to, Vec3* hitPoint, Vec3* normal, Object** object,
                      const Object* ignored, int32_t* subIndex, uint32_t extraFlags, uint32_t removedFlags,
                      int32_t callerWord);

// Where the ground lies under a point.
enum class SurfaceMode : int32_t {
    Flat = 0,       // the point's own height
    Terrain = 1,    // the terrain alone
    Everything = 2, // the highest surface of any object
};
// The height of the surface under the position; the hit flag tells whether anything was met.
float SurfaceHeightAt(const Vec3& position, bool* hit, Vec3* normal, Object** object, const Object* ignored,
                      SurfaceMode mode, int32_t* subIndex, uint32_t extraFlags, uint32_t removedFlags);

// What draped outlines and ribbons stand on: the document's ground through SurfaceHeightAt (the terrain,
// or the highest surface of any object). Installed while a scene lives.
class SceneSurfaceProbe final : public SurfaceProbe {
public:
    float SurfaceHeightAt(const Vec3& position, DrapeMode mode) override;
};

// One more than the highest render priority among the scene's objects of the class, and at least one
// more than the minimum.
uint32_t NextRenderPriority(int32_t classId, uint32_t minimum);

// The box around the bounds of every object of the list; empty for none.
BoundingBox ObjectsBoundingBox(const std::vector<Object*>& objects);
