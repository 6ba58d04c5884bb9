// Forward declarations of the renderer's types.
#pragma once

class CubeTexture;
class CubeTextureImage;
class Device;
class IndexBuffer;
class Material;
class OverlayFont;
class RenderContext;
class RenderItem;
class TextLabelCache;
class Texture;
class TextureImage;
class VertexBuffer;
struct Surface;
struct Transform;
