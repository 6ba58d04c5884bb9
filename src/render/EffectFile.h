// Effect files: the text that describes how one kind of geometry is shaded on the hardware device. A file
// declares the shared parameters it reads, its GLSL code blocks, and techniques of passes; each pass names
// a vertex and a fragment block and the render states it sets. Files may include other, non-effect files
// of the shader folder (shared GLSL helpers, say). The parser knows nothing of the graphics library, so
// the files can be read and checked anywhere.
//
//   # a comment
//   include "common.glsl"
//   parameter texture tex0
//   parameter matrix WorldViewProj
//   code vertex lit_vs
//     ...GLSL...
//   endcode
//   technique Lit
//     pass P0
//       vertex lit_vs
//       fragment lit_fs
//       geometry per_triangle_gs      (optional)
//       state ZWriteEnable false
//       sampler tex0 AddressU clamp
//     endpass
//   endtechnique
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class EffectParamType { Texture, TextureCube, Float, Float2, Float3, Float4, Matrix };

struct SharedParameter {
    const char* name;
    EffectParamType type;
};

constexpr int SharedParameterCount = 24;

// The parameters every effect shares through the pool, in the order the hardware device looks them up.
const std::array<SharedParameter, SharedParameterCount>& GetSharedParameters();
// The index of a shared parameter by its exact name, or -1.
int FindSharedParameter(std::string_view name);
const char* EffectParamTypeName(EffectParamType type);

// Render states a pass may set; values are the enumerations below or plain numbers.
enum class RenderStateId : int {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    CullMode,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    AlphaTestEnable,
    AlphaFunc,
    AlphaRef,
    Count
};

enum class CompareFunc : uint32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
// Which faces are culled: those wound clockwise or counter-clockwise on the screen (y down).
enum class CullMode : uint32_t { None, Clockwise, CounterClockwise };
enum class BlendFactor : uint32_t {
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor
};

// Sampler states a pass may set on one of its texture parameters.
enum class SamplerStateId : int { AddressU, AddressV, MinFilter, MagFilter, MipFilter, Count };
enum class SamplerAddress : uint32_t { Wrap, Clamp, Border, Mirror };
enum class SamplerFilter : uint32_t { None, Point, Linear };

struct RenderStateSetting {
    RenderStateId state;
    uint32_t value;
};

struct SamplerStateSetting {
    int parameter; // index of a shared texture parameter
    SamplerStateId state;
    uint32_t value;
};

// A pass's program is its vertex, geometry (optional) and fragment block, each after every common block
// and every library block of that stage, in the order they were read.
enum class CodeStage { Vertex, Fragment, Common, VertexLibrary, FragmentLibrary, Geometry };

struct EffectCode {
    std::string name;
    CodeStage stage = CodeStage::Common;
    std::string text;
    std::string file; // where it was written, for compiler messages
    int line = 0;     // the line of its first text line
};

struct EffectPass {
    std::string name;
    int vertexCode = -1;   // index into EffectFile::code
    int fragmentCode = -1; // index into EffectFile::code
    int geometryCode = -1; // index into EffectFile::code; -1 when the pass has none
    std::vector<RenderStateSetting> states;
    std::vector<SamplerStateSetting> samplers;
};

struct EffectTechnique {
    std::string name;
    std::vector<EffectPass> passes;
};

struct EffectFile {
    // The shared parameters the effect reads, by index into GetSharedParameters(), in declaration order.
    std::vector<int> parameters;
    // Every code block, in the order read (an included file's where the include stands).
    std::vector<EffectCode> code;
    std::vector<EffectTechnique> techniques;
    // The data paths of the files included while reading, each once.
    std::vector<std::string> includes;

    bool DeclaresParameter(int shared) const;
};

// Reads an included file by its data path into text; false when it cannot be opened.
using EffectIncludeReader = std::function<bool(const std::string& path, std::string& text)>;

struct EffectParseResult {
    bool ok = false;
    // "file(line): reason" when reading failed.
    std::string error;
    EffectFile effect;
};

// The folder every include is looked up in, whatever folder the directive names.
constexpr const char* ShaderFolder = "data\\shader\\";

// Reads an effect file. path names it in messages; includes are read through the reader.
EffectParseResult ParseEffectFile(const std::string& path, std::string_view text, const EffectIncludeReader& reader);

// The data path an include directive refers to: the shader folder followed by the requested name's file
// name and extension.
std::string ResolveEffectInclude(std::string_view requested);
