// The classes of document/ that other headers name without needing their definition (by pointer, reference
// or as a declared type). A header that needs only the name includes this file rather than declaring the
// class itself, so that each class is declared in one place.
#pragma once

class Blob;
class ControlPointOutline;
class Effect;
class HeightDeltaGrid;
class LightmapContext;
class Object;
struct ObjectPointRef;
struct Perch;
class PerchList;
class Props;
class RayQuery;
class Scene;
class SceneServices;
class View;
