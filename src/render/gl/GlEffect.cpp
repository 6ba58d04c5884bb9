// Effect programs: GLSL put together from the device's prelude, the effect's parameters and its code
// blocks, compiled, linked and fed from the shared pool.
#include "render/gl/GlEffect.h"

#include "render/gl/GlLocal.h"
#include "render/gl/GlStateManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Conventions the device takes care of, so the effects are written as for a row-vector, left-handed
// pipeline: matrices are uploaded transposed so that "v * M" multiplies a row vector; DeviceClip turns
// clip depth 0 ... w into OpenGL's -w ... w where glClipControl cannot; ScreenToClip undoes the viewport
// mapping for vertices given in pixels (y down), with pixel centres at half-integer positions as on the
// software device.
constexpr const char* s_vertexPrelude = R"(layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord0;
layout(location = 3) in vec4 inColor;
layout(location = 4) in vec2 inTexCoord1;
uniform vec2 qm_Viewport;
vec4 DeviceClip(vec4 clip)
{
#if QM_DEPTH_MINUS_ONE
    clip.z = 2.0 * clip.z - clip.w;
#endif
    return clip;
}
vec4 ScreenToClip(vec4 p)
{
    float w = 1.0 / p.w;
    vec2 halfSize = 0.5 * qm_Viewport;
    return vec4(w * (p.x - halfSize.x) / halfSize.x, w * (halfSize.y - p.y) / halfSize.y, w * p.z, w);
}
)";

// Geometry programs see clip positions as the vertex programs left them; the distances to the near and far
// planes are told in clip depth 0 ... w whichever depth range the device uses.
constexpr const char* s_geometryPrelude = R"(uniform vec2 qm_Viewport;
float NearPlaneDistance(vec4 clip)
{
#if QM_DEPTH_MINUS_ONE
    return 0.5 * (clip.z + clip.w);
#else
    return clip.z;
#endif
}
float FarPlaneDistance(vec4 clip)
{
    return clip.w - NearPlaneDistance(clip);
}
)";

// The alpha test compares the alpha as a byte with the reference, as the fixed pipelines did.
constexpr const char* s_fragmentPrelude = R"(out vec4 fragColor;
uniform int qm_AlphaFunc;
uniform float qm_AlphaRef;
bool AlphaTestPasses(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    switch (qm_AlphaFunc) {
    case 0: return false;
    case 1: return a < qm_AlphaRef;
    case 2: return a == qm_AlphaRef;
    case 3: return a <= qm_AlphaRef;
    case 4: return a > qm_AlphaRef;
    case 5: return a != qm_AlphaRef;
    case 6: return a >= qm_AlphaRef;
    default: return true;
    }
}
)";

// Gives the GLSL type with which StageSource declares a parameter's uniform. Upload picks its
// glUniform call from the same enum, so a new type needs a case in both; without one here it would
// be declared as a float.
const char* GlslType(EffectParamType type) {
    switch (type) {
    case EffectParamType::Texture:
        return "sampler2D";
    case EffectParamType::TextureCube:
        return "samplerCube";
    case EffectParamType::Float:
        return "float";
    case EffectParamType::Float2:
        return "vec2";
    case EffectParamType::Float3:
        return "vec3";
    case EffectParamType::Float4:
        return "vec4";
    case EffectParamType::Matrix:
        return "mat4";
    }
    return "float";
}

// The information log of a shader or a program, through the pair of calls for its kind.
template <typename GetInteger, typename GetLog>
std::string InfoLog(GLuint object, GetInteger getInteger, GetLog getLog) {
    GLint length = 0;
    getInteger(object, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports counts the closing null and may be 0 when there is no log. At least
    // one character is kept, so strlen below finds a terminator even if nothing was written. A
    // reported length of 12 gives 11 characters of text after the resize.
    std::string log(size_t(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Returns a shader that the caller must delete, or 0 with the compiler's log in reason. The failed
// shader is deleted here, so the caller cleans up only the stages it made earlier.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& reason) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        reason = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Stores the first count floats and leaves the rest of the value as they were. Indices outside the
// table and counts outside 0 ... 16 are ignored, which keeps the copy inside the 16-float array.
void GlEffectPool::SetFloats(int32_t parameter, const float* floats, int32_t count) {
    if (parameter < 0 || parameter >= SharedParameterCount || count < 0 || count > 16) {
        return;
    }
    Value& value = values[size_t(parameter)];
    // An equal value keeps its serial, so the programs that already have it do not upload it
    // again. A count of 0 compares equal and ends here too.
    if (std::equal(floats, floats + count, value.floats.begin())) {
        return;
    }
    std::copy(floats, floats + count, Change(parameter).floats.begin());
}

void GlEffectPool::SetMatrix(int32_t parameter, const Matrix& matrix) { SetFloats(parameter, &matrix.m[0][0], 16); }

// A change of the cube flag alone counts as a change, since Upload hands the flag to the state
// manager together with the texture.
void GlEffectPool::SetTexture(int32_t parameter, uint32_t texture, bool cube) {
    if (parameter < 0 || parameter >= SharedParameterCount) {
        return;
    }
    const Value& value = values[size_t(parameter)];
    if (value.texture != texture || value.cube != cube) {
        Value& changed = Change(parameter);
        changed.texture = texture;
        changed.cube = cube;
    }
}

// The serial comes from one counter for the whole pool and is raised before use, so the first
// change gets 1 and 0 is left to mean a value not changed yet. The index is not checked here; the
// setters do that before they call.
GlEffectPool::Value& GlEffectPool::Change(int32_t parameter) {
    Value& value = values[size_t(parameter)];
    value.serial = ++serial;
    return value;
}

// A texture parameter's index is also its unit, which holds as long as the texture parameters are
// the first five of the shared table. The result -1 also tells BuildTechnique and Upload that a
// parameter is a plain uniform.
int32_t TextureUnitOf(int32_t parameter) { return parameter >= 0 && parameter <= 4 ? parameter : -1; }

// The pool and the state manager are kept by reference and not owned, so they must exist whenever
// the effect builds or runs a pass. Destroying the effect touches neither of them.
GlEffect::GlEffect(const std::string& effectPath, EffectFile effectFile, GlEffectPool& effectPool,
                   GlStateManager& manager, bool hasClipControl)
    : path(effectPath), file(std::move(effectFile)), pool(effectPool), states(manager), clipControl(hasClipControl) {}

GlEffect::~GlEffect() { OnLostDevice(); }

std::unique_ptr<GlEffect> GlEffect::Create(const std::string& path, EffectFile file, GlEffectPool& pool,
                                           GlStateManager& states, const GlLimits& limits, std::string& reason) {
    // The constructor is private, which rules out std::make_unique. When Build fails, the
    // unique_ptr drops the effect on return.
    std::unique_ptr<GlEffect> effect(new GlEffect(path, std::move(file), pool, states, limits.clipControl));
    if (!effect->Build(reason)) {
        return nullptr;
    }
    return effect;
}

// Tries the techniques in file order and stops at the first that builds. The failures gather in
// reason, one after the other, and are dropped when a later technique works. When none does,
// technique and programs stay as they were.
bool GlEffect::Build(std::string& reason) {
    reason.clear();
    for (size_t i = 0; i < file.techniques.size(); ++i) {
        std::vector<Program> built;
        std::string failure;
        if (BuildTechnique(int32_t(i), built, failure)) {
            technique = int32_t(i);
            programs = std::move(built);
            reason.clear();
            return true;
        }
        reason += "technique " + file.techniques[i].name + ": " + failure;
    }
    return false;
}

// Puts one stage's source together in an order GLSL depends on: the version line first, then the
// depth switch that the preludes test, the prelude, the uniforms, the shared blocks and last the
// pass's own code, which may use whatever came before it.
std::string GlEffect::StageSource(const EffectPass& pass, CodeStage stage) const {
    std::string source = "#version 330 core\n";
    // With the switch at 1, DeviceClip maps depth 0 to -w and depth w to w: for w = 1, z = 0
    // becomes -1 and z = 1 becomes 1. At 0 the depth passes through unchanged.
    source += clipControl ? "#define QM_DEPTH_MINUS_ONE 0\n" : "#define QM_DEPTH_MINUS_ONE 1\n";
    source += stage == CodeStage::Vertex     ? s_vertexPrelude
              : stage == CodeStage::Fragment ? s_fragmentPrelude
                                             : s_geometryPrelude;
    // The file lists its parameters as indices into the shared table, so a name and type are the
    // same in every effect that uses them.
    for (const int parameter : file.parameters) {
        const SharedParameter& shared = GetSharedParameters()[size_t(parameter)];
        source += std::string("uniform ") + GlslType(shared.type) + " " + shared.name + ";\n";
    }
    // Source numbers in compiler messages: 0 is the effect file, n the n-th included file.
    const auto sourceNumber = [&](const std::string& name) {
        // A name that is not among the includes counts as the effect file itself. The first
        // include gets 1, the same number that the legend in BuildTechnique prints beside it.
        const auto it = std::find(file.includes.begin(), file.includes.end(), name);
        return it == file.includes.end() ? 0 : int(it - file.includes.begin()) + 1;
    };
    const auto append = [&](const EffectCode& code) {
        // The directive makes compiler messages count lines as in the block's own file rather than
        // in the assembled text, where the prelude and uniforms have shifted them.
        source += "#line " + std::to_string(code.line) + " " + std::to_string(sourceNumber(code.file)) + "\n";
        source += code.text;
    };
    // Geometry programs take the common blocks only; the others their stage's library blocks as well.
    const CodeStage library = stage == CodeStage::Vertex     ? CodeStage::VertexLibrary
                              : stage == CodeStage::Fragment ? CodeStage::FragmentLibrary
                                                             : CodeStage::Common;
    // The shared blocks keep their order in the file, so a block can use only what an earlier one
    // declares.
    for (const EffectCode& code : file.code) {
        if (code.stage == CodeStage::Common || code.stage == library) {
            append(code);
        }
    }
    // The index is used unchecked. A pass without geometry code has a negative one, so
    // BuildTechnique asks for the geometry stage only after testing it; the vertex and fragment
    // indices must be valid already.
    const int own = stage == CodeStage::Vertex     ? pass.vertexCode
                    : stage == CodeStage::Fragment ? pass.fragmentCode
                                                   : pass.geometryCode;
    append(file.code[size_t(own)]);
    return source;
}

// Builds one program for each pass, all or nothing. out follows the order of the passes, and
// BeginPass relies on that when it uses one index for both the pass and its program.
bool GlEffect::BuildTechnique(int32_t index, std::vector<Program>& out, std::string& reason) {
    const EffectTechnique& tech = file.techniques[size_t(index)];
    // Undoes the passes already built, so the next technique starts from nothing, and adds the
    // legend that turns source numbers in the log back into file names. With one include it reads
    // [0 = effect path, 1 = include].
    const auto fail = [&](const std::string& failure) {
        for (Program& program : out) {
            glDeleteProgram(program.name);
        }
        out.clear();
        std::string legend = " [0 = " + path;
        for (size_t i = 0; i < file.includes.size(); ++i) {
            legend += ", " + std::to_string(i + 1) + " = " + file.includes[i];
        }
        reason = failure + legend + "]\n";
        return false;
    };
    for (const EffectPass& pass : tech.passes) {
        std::string log;
        const GLuint vertexShader = CompileStage(GL_VERTEX_SHADER, StageSource(pass, CodeStage::Vertex), log);
        if (vertexShader == 0) {
            return fail("pass " + pass.name + " vertex code: " + log);
        }
        GLuint geometryShader = 0;
        if (pass.geometryCode >= 0) {
            geometryShader = CompileStage(GL_GEOMETRY_SHADER, StageSource(pass, CodeStage::Geometry), log);
            if (geometryShader == 0) {
                glDeleteShader(vertexShader);
                return fail("pass " + pass.name + " geometry code: " + log);
            }
        }
        const GLuint fragmentShader = CompileStage(GL_FRAGMENT_SHADER, StageSource(pass, CodeStage::Fragment), log);
        if (fragmentShader == 0) {
            glDeleteShader(vertexShader);
            // The geometry shader is 0 when the pass has none. OpenGL ignores deleting 0, so this
            // needs no test, and neither does the deletion after linking.
            glDeleteShader(geometryShader);
            return fail("pass " + pass.name + " fragment code: " + log);
        }
        Program program;
        program.name = glCreateProgram();
        glAttachShader(program.name, vertexShader);
        if (geometryShader != 0) {
            glAttachShader(program.name, geometryShader);
        }
        glAttachShader(program.name, fragmentShader);
        glLinkProgram(program.name);
        // The shaders are still attached, so deleting them now only marks them; they go when the
        // program is deleted. That leaves the program name as the one thing to keep.
        glDeleteShader(vertexShader);
        glDeleteShader(geometryShader);
        glDeleteShader(fragmentShader);
        GLint linked = GL_FALSE;
        glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            log = InfoLog(program.name, glGetProgramiv, glGetProgramInfoLog);
            glDeleteProgram(program.name);
            return fail("pass " + pass.name + " does not link: " + log);
        }
        // glUniform1i writes to the program in use, so the program must be made current before its
        // samplers get their units.
        glUseProgram(program.name);
        for (int32_t i = 0; i < SharedParameterCount; ++i) {
            // The location is -1 when the effect does not declare the parameter or the linker
            // dropped it as unused; Upload skips those. A sampler's unit stays the same for the
            // life of the program, so it is set once here and Upload only binds textures.
            program.locations[size_t(i)] = glGetUniformLocation(program.name, GetSharedParameters()[size_t(i)].name);
            if (program.locations[size_t(i)] >= 0 && TextureUnitOf(i) >= 0) {
                glUniform1i(program.locations[size_t(i)], TextureUnitOf(i));
            }
        }
        program.viewportLocation = glGetUniformLocation(program.name, "qm_Viewport");
        program.alphaFuncLocation = glGetUniformLocation(program.name, "qm_AlphaFunc");
        program.alphaRefLocation = glGetUniformLocation(program.name, "qm_AlphaRef");
        out.push_back(program);
    }
    // The program in use changed behind the state manager's back.
    states.Reset();
    return true;
}

// Makes no OpenGL call. Clearing the pass means CommitChanges does nothing until BeginPass has
// chosen a program.
int32_t GlEffect::Begin() {
    currentPass = -1;
    return GetPassCount();
}

// The order matters: the pass's states are set first because the alpha test below is read back
// from them, and the program is put in use before any uniform is written. An index out of range
// changes nothing, so an earlier pass would stay current.
void GlEffect::BeginPass(int32_t pass) {
    if (pass < 0 || pass >= GetPassCount()) {
        return;
    }
    currentPass = pass;
    const EffectPass& description = file.techniques[size_t(technique)].passes[size_t(pass)];
    for (const RenderStateSetting& setting : description.states) {
        states.SetRenderState(setting.state, setting.value);
    }
    for (const SamplerStateSetting& setting : description.samplers) {
        // The state manager counts samplers by unit, so the parameter is turned into its unit
        // first.
        states.SetSamplerState(TextureUnitOf(setting.parameter), setting.state, setting.value);
    }
    Program& program = programs[size_t(pass)];
    states.UseProgram(program.name);
    // Read from the state manager rather than the pass description, so a pass that says nothing
    // about the alpha test takes what was set before it. Always stands in when the test is off or
    // its function is not known.
    const bool alphaTest = states.GetRenderState(RenderStateId::AlphaTestEnable) == 1;
    const uint32_t func = states.GetRenderState(RenderStateId::AlphaFunc);
    const uint32_t ref = states.GetRenderState(RenderStateId::AlphaRef);
    glUniform1i(program.alphaFuncLocation,
                alphaTest && func != GlStateManager::Unknown ? GLint(func) : GLint(CompareFunc::Always));
    // The reference stays on the byte scale that AlphaTestPasses uses. An alpha of 0.5 becomes
    // floor(127.5 + 0.5) = 128, so it equals a reference of 128. A program that does not use these
    // uniforms has location -1, which OpenGL ignores.
    glUniform1f(program.alphaRefLocation, ref != GlStateManager::Unknown ? float(ref) : 0.0f);
    glUniform2f(program.viewportLocation, viewportWidth, viewportHeight);
    CommitChanges();
}

// Writes to the program in use, which must still be the one BeginPass chose. Outside a pass it
// does nothing, and the pool keeps the changes for the next BeginPass.
void GlEffect::CommitChanges() {
    if (currentPass >= 0) {
        Upload(programs[size_t(currentPass)]);
    }
}

// Brings one program up to date with the pool. Each program remembers the serial of every plain
// value it has uploaded, so several programs can lag behind the same pool by different amounts.
void GlEffect::Upload(Program& program) {
    for (int32_t i = 0; i < SharedParameterCount; ++i) {
        const int32_t location = program.locations[size_t(i)];
        if (location < 0) {
            continue;
        }
        const GlEffectPool::Value& value = pool.Get(i);
        if (TextureUnitOf(i) >= 0) {
            // Texture bindings belong to the units, which other programs change, so they are always set
            // (the state manager drops those already in place).
            states.SetTexture(TextureUnitOf(i), value.texture, value.cube);
            continue;
        }
        // A new program has seen 0 everywhere, and a value not changed yet has serial 0 too. The
        // second test keeps that match from passing for an upload. Changed values start at 1, so a
        // rebuilt program gets them all again.
        if (program.seen[size_t(i)] == value.serial && value.serial != 0) {
            continue;
        }
        program.seen[size_t(i)] = value.serial;
        const float* f = value.floats.data();
        switch (GetSharedParameters()[size_t(i)].type) {
        case EffectParamType::Float:
            glUniform1f(location, f[0]);
            break;
        case EffectParamType::Float2:
            glUniform2fv(location, 1, f);
            break;
        case EffectParamType::Float3:
            glUniform3fv(location, 1, f);
            break;
        case EffectParamType::Float4:
            glUniform4fv(location, 1, f);
            break;
        case EffectParamType::Matrix:
            // GL_TRUE has OpenGL read the 16 floats row by row. In v * M, the row vector (0, 0, 0,
            // 1) then gives floats 12 to 15, the last row, where a row-vector matrix holds its
            // translation.
            glUniformMatrix4fv(location, 1, GL_TRUE, f);
            break;
        default:
            break;
        }
    }
}

// The program stays in use and the pass's states stay set; nothing is put back. What ends is the
// uploading by CommitChanges.
void GlEffect::EndPass() { currentPass = -1; }

void GlEffect::End() { currentPass = -1; }

// Can be called again without harm, as the list is empty by then; the destructor relies on this
// after a device loss. With no programs the pass count is 0, so BeginPass ignores every index.
void GlEffect::OnLostDevice() {
    for (Program& program : programs) {
        glDeleteProgram(program.name);
    }
    programs.clear();
    currentPass = -1;
}

// Starts again from the first technique, so the one chosen may differ from before. On failure the
// effect stays without programs and reports 0 passes.
bool GlEffect::OnResetDevice(std::string& reason) {
    OnLostDevice();
    return Build(reason);
}

// ScreenToClip divides by half of this size, so it is held to at least 1. At 640 by 480 with p.w =
// 1, pixel position (320, 240) maps to (0, 0) and (0, 0) to (-1, 1). The size reaches a program at
// the next BeginPass, not through CommitChanges.
void GlEffect::SetViewportSize(float width, float height) {
    viewportWidth = std::max(width, 1.0f);
    viewportHeight = std::max(height, 1.0f);
}
