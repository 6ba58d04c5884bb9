/*
 * Feeds small effect sources to ParseEffectFile and compares the parsed parameters, passes, code
 * blocks and error texts with expected values. Includes are served from a map in memory, through a
 * callback that also logs the paths asked for, so a test can check which files were opened and in
 * what order. A table of broken sources pins the exact message and line for each fault. The last
 * test instead runs the parser over the files named in the shader table.
 */
#include "render/EffectFile.h"
#include "render/ShaderTable.h"

#include "render/BuiltDataFile.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct IncludeFiles {
    std::map<std::string, std::string> files;
    std::vector<std::string> opened;

    // The returned callback holds a pointer to this object, which therefore has to outlive the
    // parse. A path is logged before the lookup, so a failed open is recorded too.
    EffectIncludeReader Reader() {
        return [this](const std::string& path, std::string& text) {
            opened.push_back(path);
            const auto it = files.find(path);
            if (it == files.end()) {
                return false;
            }
            text = it->second;
            return true;
        };
    }
};

constexpr const char* s_minimal = R"(# smallest useful effect
parameter matrix WorldViewProj
parameter texture tex0
technique Main
  pass P0
    vertex vs
    fragment fs
    state ZWriteEnable false
    state SrcBlend srcalpha
    state AlphaRef 128
    sampler tex0 AddressU clamp
  endpass
  pass P1
    vertex vs
    fragment fs
  endpass
endtechnique
code vertex vs
void main() { gl_Position = vec4(0.0); }
endcode
code fragment fs
void main() {}
endcode
)";

} // namespace

TEST(EffectFile, ReadsParametersTechniquesPassesAndStates) {
    const EffectParseResult result = ParseEffectFile("data\\shader\\t.fx", s_minimal, nullptr);
    ASSERT_TRUE(result.ok) << result.error;
    const EffectFile& effect = result.effect;
    // Parameters are stored as indices into the shared table, in order of declaration:
    // WorldViewProj is 13 and tex0 is 0, giving {13, 0}.
    EXPECT_EQ(effect.parameters, (std::vector<int>{FindSharedParameter("WorldViewProj"), 0}));
    ASSERT_EQ(effect.techniques.size(), 1u);
    ASSERT_EQ(effect.techniques[0].passes.size(), 2u);
    const EffectPass& pass = effect.techniques[0].passes[0];
    // A pass may name code blocks written after it.
    ASSERT_GE(pass.vertexCode, 0);
    EXPECT_EQ(effect.code[size_t(pass.vertexCode)].name, "vs");
    EXPECT_EQ(effect.code[size_t(pass.fragmentCode)].text, "void main() {}\n");
    // The block's line is that of its first body line, 19, not that of the code directive on 18.
    EXPECT_EQ(effect.code[size_t(pass.vertexCode)].line, 19);
    ASSERT_EQ(pass.states.size(), 3u);
    EXPECT_EQ(pass.states[0].state, RenderStateId::ZWriteEnable);
    EXPECT_EQ(pass.states[0].value, 0u);
    EXPECT_EQ(pass.states[1].value, uint32_t(BlendFactor::SrcAlpha));
    EXPECT_EQ(pass.states[2].value, 128u);
    ASSERT_EQ(pass.samplers.size(), 1u);
    // This 0 is tex0's index in the shared table; its place in the effect's own parameter list
    // would be 1.
    EXPECT_EQ(pass.samplers[0].parameter, 0);
    EXPECT_EQ(pass.samplers[0].value, uint32_t(SamplerAddress::Clamp));
}

// Parsed parameters are stored as these indices, so a reordered table would change what 0 or 13
// refers to. The lookup is case-sensitive and gives -1 for a name it does not find.
TEST(EffectFile, SharedParametersInLookupOrder) {
    const auto& shared = GetSharedParameters();
    EXPECT_STREQ(shared[0].name, "tex0");
    EXPECT_STREQ(shared[4].name, "emap");
    EXPECT_STREQ(shared[13].name, "WorldViewProj");
    EXPECT_STREQ(shared[19].name, "DiffuseColor");
    EXPECT_STREQ(shared[23].name, "TerrainFarDetailScale");
    EXPECT_EQ(shared[21].type, EffectParamType::Float2);
    EXPECT_EQ(FindSharedParameter("worldviewproj"), -1);
}

struct BrokenCase {
    const char* text;
    const char* error; // the whole message, file and line included
};

class EffectFileBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(EffectFileBroken, NamesTheFaultAndItsLine) {
    IncludeFiles includes;
    // Used by the case that includes loop.glsl: the fault lies inside the included file, so the
    // message has to carry that file's path and line instead of those of e.fx.
    includes.files["data\\shader\\loop.glsl"] = "include \"other.fx\"\n";
    const EffectParseResult result = ParseEffectFile("e.fx", GetParam().text, includes.Reader());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_TRUE(result.effect.techniques.empty());
}

#define PASS_OK "technique T\npass P\nvertex v\nfragment f\n"
#define CODE_OK "code vertex v\nendcode\ncode fragment f\nendcode\n"

// A block left open is reported at the line that opened it, but a pass lacking code at its
// endpass. Code is matched by stage as well as name: fragment block 'v' does not satisfy 'vertex
// v', and the fault points to the line of use, 4 + 3 = 7. Even so, blocks of different stages
// cannot share a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectFileBroken,
    testing::Values(
        BrokenCase{"shader x\n", "e.fx(1): unknown directive 'shader'"},
        BrokenCase{"\nparameter float Wobble\n", "e.fx(2): 'Wobble' is not a shared parameter"},
        BrokenCase{"parameter float3 WaterAlpha\n", "e.fx(1): parameter 'WaterAlpha' must be of type float"},
        BrokenCase{"parameter quat tex0\n", "e.fx(1): unknown parameter type 'quat'"},
        BrokenCase{"code vertex v\nvoid main() {}\n", "e.fx(1): code block 'v' has no endcode"},
        BrokenCase{"code vertex v\nendcode\ncode fragment v\nendcode\n", "e.fx(3): code block 'v' defined twice"},
        BrokenCase{"code hull h\nendcode\n", "e.fx(1): unknown code stage 'hull'"},
        BrokenCase{CODE_OK, "e.fx(1): no technique"}, BrokenCase{CODE_OK PASS_OK, "e.fx(6): pass 'P' has no endpass"},
        BrokenCase{CODE_OK PASS_OK "endpass\n", "e.fx(5): technique 'T' has no endtechnique"},
        BrokenCase{"technique T\nendtechnique\n", "e.fx(2): technique 'T' has no passes"},
        BrokenCase{"technique T\npass P\nvertex v\nendpass\n", "e.fx(4): pass 'P' has no fragment code"},
        BrokenCase{"technique T\npass P\nfragment f\nendpass\n", "e.fx(4): pass 'P' has no vertex code"},
        BrokenCase{PASS_OK "endpass\nendtechnique\n", "e.fx(3): no vertex code named 'v'"},
        BrokenCase{"code fragment v\nendcode\ncode fragment f\nendcode\n" PASS_OK "endpass\nendtechnique\n",
                   "e.fx(7): no vertex code named 'v'"},
        BrokenCase{CODE_OK PASS_OK "state ZFunc sometimes\n", "e.fx(9): bad value 'sometimes' for state ZFunc"},
        BrokenCase{CODE_OK PASS_OK "state AlphaRef 256\n", "e.fx(9): bad value '256' for state AlphaRef"},
        BrokenCase{CODE_OK PASS_OK "state Fog true\n", "e.fx(9): unknown render state 'Fog'"},
        BrokenCase{CODE_OK PASS_OK "sampler tex1 AddressU clamp\n",
                   "e.fx(9): 'tex1' is not a declared texture parameter"},
        BrokenCase{CODE_OK PASS_OK "vertex v\n", "e.fx(9): pass 'P' names its vertex code twice"},
        BrokenCase{CODE_OK PASS_OK "geometry v\nendpass\nendtechnique\n", "e.fx(9): no geometry code named 'v'"},
        BrokenCase{"include \"missing.glsl\"\n", "e.fx(1): cannot open include file data\\shader\\missing.glsl"},
        BrokenCase{"include \"model.FX\"\n", "e.fx(1): an effect file cannot be included: model.FX"},
        BrokenCase{"include \"loop.glsl\"\n",
                   "data\\shader\\loop.glsl(1): an effect file cannot be included: other.fx"},
        BrokenCase{"include \"unclosed\n", "e.fx(1): unclosed quote"}));

TEST(EffectFile, IncludesComeFromTheShaderFolderOnce) {
    IncludeFiles includes;
    // This file includes inner.glsl, which includes it back, so the cycle has to end without a
    // second read. An include is read where it stands, which puts inner's block ahead of helpers
    // in the code list.
    includes.files["data\\shader\\common.glsl"] =
        "include \"inner.glsl\"\ncode common helpers\nfloat Two() { return 2.0; }\n"
        "endcode\nparameter float SimTime\n";
    includes.files["data\\shader\\inner.glsl"] = "include \"common.glsl\"\ncode common inner\nendcode\n";
    const std::string text = std::string("include \"lib\\\\deep/common.glsl\"\ninclude \"COMMON.glsl\"\n") +
                             CODE_OK PASS_OK "endpass\nendtechnique\n";
    const EffectParseResult result = ParseEffectFile("e.fx", text, includes.Reader());
    ASSERT_TRUE(result.ok) << result.error;
    // The folder part of a name is dropped; a file named again (in any case, or from a file it includes)
    // is neither opened nor read again.
    EXPECT_EQ(includes.opened, (std::vector<std::string>{"data\\shader\\common.glsl", "data\\shader\\inner.glsl"}));
    EXPECT_EQ(result.effect.includes, includes.opened);
    ASSERT_EQ(result.effect.code.size(), 4u);
    EXPECT_EQ(result.effect.code[0].name, "inner");
    EXPECT_EQ(result.effect.code[0].file, "data\\shader\\inner.glsl");
    EXPECT_EQ(result.effect.code[1].name, "helpers");
    EXPECT_TRUE(result.effect.DeclaresParameter(FindSharedParameter("SimTime")));
}

// Only what follows the last slash or backslash is kept, so parent steps, folders and a drive
// prefix cannot lead out of the shader folder.
TEST(EffectFile, ResolvesIncludeNamesIntoTheShaderFolder) {
    EXPECT_EQ(ResolveEffectInclude("x.glsl"), "data\\shader\\x.glsl");
    EXPECT_EQ(ResolveEffectInclude("..\\..\\etc/passwd"), "data\\shader\\passwd");
    EXPECT_EQ(ResolveEffectInclude("c:\\a\\b.h"), "data\\shader\\b.h");
}

// Every effect the program ships reads without fault and declares only what its code may use.
TEST(EffectFile, ShippedEffectsRead) {
    for (int32_t row = 0; row < ShaderRowCount; ++row) {
        const std::string file = GetShaderTableRow(row)->file;
        std::string text;
        // An unreadable file ends the test, as there is no text to parse, while a parse fault
        // below lets the remaining rows run.
        ASSERT_TRUE(ReadBuiltDataFile(file, text)) << file;
        const EffectParseResult result = ParseEffectFile(file, text, ReadBuiltDataFile);
        EXPECT_TRUE(result.ok) << result.error;
    }
}
