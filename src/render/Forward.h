// The classes of render/ that other headers name without needing their definition (by pointer, reference
// or as a declared type). A header that needs only the name includes this file rather than declaring the
// class itself, so that each class is declared in one place.
#pragma once

class Animation;
class AnimationPlayer;
class Device;
struct DeviceFactories;
class LightmapProgress;
struct LightmapTimes;
class Material;
class Mesh;
class MeshBuilder;
class MeshPieces;
class MeshLightmapBuilder;
class MeshPickCache;
class Model;
class ModelNode;
class MovieFrameSource;
class RenderContext;
class Texture;
