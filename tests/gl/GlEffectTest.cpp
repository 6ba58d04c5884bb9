/*
 * Builds effects from text or from the shipped files and checks them against a real OpenGL
 * context. Make parses the joined pieces and hands the result to GlEffect::Create with the
 * fixture's parameter pool and state manager. Parameter values go into the pool and reach the
 * program through BeginPass or CommitChanges, while the pass's states go through the manager,
 * which counts the ones it drops. Passes run inside Begin, BeginPass, EndPass and End, in that
 * order, and the tests ask OpenGL itself for the outcome.
 */
#include "render/gl/GlEffect.h"

#include "GlTestSupport.h"
#include "render/gl/GlStateManager.h"
#include "render/ShaderTable.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string_view>

// Has to come before the include: glcorearb.h declares the functions themselves only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace {

class GlEffectTest : public testing::Test {
protected:
    void SetUp() override {
        context = GetTestContext();
        // The context is shared by the whole run. A fatal failure here keeps the test body from
        // running without one.
        ASSERT_NE(context, nullptr);
        // Tests share the context but not the manager, so each starts it afresh on whatever state
        // the last test left.
        states.Reset();
    }
    void TearDown() override { states.Release(); }

    // The effect of the pieces' text, one after another.
    std::unique_ptr<GlEffect> Make(std::initializer_list<std::string_view> pieces, std::string& reason) {
        std::string text;
        for (const std::string_view piece : pieces) {
            text += piece;
        }
        // The path only names the text, which is never read from disk; it turns up again in the
        // compiler's message.
        const EffectParseResult parsed = ParseEffectFile("data\\shader\\test.fx", text, ReadDataFile);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        return GlEffect::Create("data\\shader\\test.fx", parsed.effect, pool, states, context->GetLimits(), reason);
    }

    GlContext* context = nullptr;
    GlEffectPool pool;
    GlStateManager states;
};

// Holds parameters and code but no technique, so each test appends its own. broken_fs uses an
// undeclared name and fails only the techniques whose pass names it.
constexpr const char* s_goodPass = R"(
parameter float4 DiffuseColor
parameter float WaterAlpha
code vertex vs
void main() { gl_Position = DeviceClip(vec4(inPosition.xyz, 1.0)); }
endcode
code fragment fs
void main() { fragColor = DiffuseColor * WaterAlpha; }
endcode
code fragment broken_fs
void main() { fragColor = undefinedThing; }
endcode
)";

// The vertex code is the good one, so the failure reported is the fragment's.
constexpr const char* s_brokenTechnique = R"(
technique Broken
  pass P0
    vertex vs
    fragment broken_fs
  endpass
endtechnique
)";

} // namespace

TEST_F(GlEffectTest, ContextIsCoreWithUsableLimits) {
    const GlLimits& limits = context->GetLimits();
    // The version is folded into one number: 3.3 gives 33 and 4.5 gives 45.
    EXPECT_GE(limits.major * 10 + limits.minor, 33) << limits.version;
    EXPECT_GE(limits.maxTextureSize, 2048);
    EXPECT_GE(limits.maxTextureUnits, 8);
    EXPECT_FALSE(limits.renderer.empty());
}

// Every effect the program ships compiles and links here, each with its first technique.
TEST_F(GlEffectTest, EveryShippedEffectCompiles) {
    for (int32_t row = 0; row < ShaderRowCount; ++row) {
        const std::string file = GetShaderTableRow(row)->file;
        const EffectParseResult parsed = ReadEffect(file);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        std::string reason;
        const std::unique_ptr<GlEffect> effect =
            GlEffect::Create(file, parsed.effect, pool, states, context->GetLimits(), reason);
        ASSERT_NE(effect, nullptr) << file << ": " << reason;
        // Create falls back to a later technique when one fails, so success alone would not show
        // that the first one built.
        EXPECT_EQ(effect->GetTechniqueName(), parsed.effect.techniques[0].name);
        EXPECT_GE(effect->GetPassCount(), 1);
    }
}

TEST_F(GlEffectTest, TakesTheFirstTechniqueThatBuilds) {
    std::string reason;
    // The broken technique stands before the good one, so getting Good means the first was tried
    // and passed over.
    const auto effect = Make({s_goodPass, s_brokenTechnique, R"(
technique Good
  pass P0
    vertex vs
    fragment fs
  endpass
endtechnique
)"},
                             reason);
    ASSERT_NE(effect, nullptr) << reason;
    EXPECT_EQ(effect->GetTechniqueName(), "Good");
}

TEST_F(GlEffectTest, NoTechniqueBuildsNamesTheCompilerMessage) {
    std::string reason;
    const auto effect = Make({s_goodPass, s_brokenTechnique}, reason);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(reason.find("technique Broken: pass P0 fragment code"), std::string::npos) << reason;
    EXPECT_NE(reason.find("undefinedThing"), std::string::npos) << reason;
    // The message also says which file the compiler's source number 0 stands for.
    EXPECT_NE(reason.find("0 = data\\shader\\test.fx"), std::string::npos) << reason;
}

// A value set on the pool reaches the program when it commits, and only changed values are sent again.
TEST_F(GlEffectTest, PoolValuesReachTheProgramOnCommit) {
    std::string reason;
    auto effect = Make({s_goodPass, "technique T\npass P0\nvertex vs\nfragment fs\nendpass\nendtechnique\n"}, reason);
    ASSERT_NE(effect, nullptr) << reason;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Set before the pass begins, so BeginPass sends it without a commit.
    pool.SetFloats(FindSharedParameter("DiffuseColor"), colour, 4);
    EXPECT_EQ(effect->Begin(), 1);
    effect->BeginPass(0);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint location = glGetUniformLocation(GLuint(program), "DiffuseColor");
    float read[4] = {};
    glGetUniformfv(GLuint(program), location, read);
    EXPECT_EQ(read[2], 0.75f);
    const float alpha = 0.5f;
    // Set while the pass is open, so it needs CommitChanges to reach the program.
    pool.SetFloats(FindSharedParameter("WaterAlpha"), &alpha, 1);
    effect->CommitChanges();
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "WaterAlpha"), read);
    EXPECT_EQ(read[0], 0.5f);
    effect->EndPass();
    effect->End();

    // Lost and reset: the programs are made again and still see the pool.
    effect->OnLostDevice();
    // Losing the device drops the passes, so the count is 0 until the reset builds them again.
    EXPECT_EQ(effect->GetPassCount(), 0);
    ASSERT_TRUE(effect->OnResetDevice(reason)) << reason;
    effect->Begin();
    effect->BeginPass(0);
    // Asked again because the reset has made a new program. The pool was not set again, so the
    // colour comes from what it kept.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "DiffuseColor"), read);
    EXPECT_EQ(read[1], 0.5f);
    effect->EndPass();
    effect->End();
}

TEST_F(GlEffectTest, StateManagerDropsRepeatedStates) {
    std::string reason;
    auto effect = Make({s_goodPass, "technique T\npass P0\nvertex vs\nfragment fs\nstate ZWriteEnable false\n"
                                    "state ZWriteEnable false\nendpass\nendtechnique\n"},
                       reason);
    ASSERT_NE(effect, nullptr) << reason;
    // Clears the count after the effect is built, so that the figures below cover the passes
    // alone.
    states.Reset();
    effect->Begin();
    effect->BeginPass(0);
    // The second ZWriteEnable is the same value again.
    EXPECT_EQ(states.GetFilteredCount(), 1u);
    // Starts as the opposite of the expected value, so GL_FALSE has to come from OpenGL.
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    effect->EndPass();
    effect->BeginPass(0);
    // Everything of the second pass is already in place.
    EXPECT_EQ(states.GetFilteredCount(), 4u);
    effect->EndPass();
    effect->End();
}
