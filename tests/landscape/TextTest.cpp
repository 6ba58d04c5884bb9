// Text labels: the line layout (alignment, line step, blank lines), the height of the tallest line, the
// placeholder, fonts out of range, the height limits of a drag, the keys, the text mesh's caps and holes,
// a line too long for one mesh, and a label drawn by the software device that reads from above.
#include "PlacedFixture.h"

#include "core/TextFormat.h"
#include "objects/landscape/Text.h"
#include "platform/font/Font.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/Mesh.h"
#include "render/TextMesh.h"

#include <cmath>

using placed::PlacedTest;

namespace {

class TextTest : public PlacedTest {
protected:
    Text* Label(const std::string& words, int32_t align = 0, float height = 12.0f) {
        auto* label = Make<Text>();
        label->Create(Vec3(500, 0, 500), words, Text::GetDefaultFontIndex(), 0, 0xFFFFFFFF, height, 0, align);
        return label;
    }

    // A line's box in the label's world placement.
    static BoundingBox LineBox(Text& label, const char* name) {
        ModelNode* node = label.GetModel()->FindNode(name);
        BoundingBox box;
        if (node != nullptr) {
            const Matrix world = node->GetMatrix() * label.GetModel()->GetRoot().GetMatrix();
            for (const auto& mesh : node->GetMeshes()) {
                mesh->AccumulateBounds(world, box);
            }
        }
        return box;
    }
};

} // namespace

TEST_F(TextTest, AlignmentPlacesShortLinesUnderTheLongest) {
    // Lines are placed by their ink, which starts a little way from the pen for some letters.
    const float bearing = 1.2f;
    for (int32_t align : {0, 1, 2}) {
        Text* label = Label("A long first line\nshort", align);
        const BoundingBox longest = LineBox(*label, "Line 0");
        const BoundingBox shorter = LineBox(*label, "Line 1");
        ASSERT_TRUE(longest.IsValid());
        ASSERT_TRUE(shorter.IsValid());
        EXPECT_LT(shorter.GetSize().x, longest.GetSize().x);
        // Laid flat: the second line lies towards -z, under the first as seen from above.
        EXPECT_LT(shorter.max.z, longest.min.z + 1.0f);
        if (align == 0) {
            EXPECT_NEAR(shorter.min.x, longest.min.x, bearing);
        } else if (align == 1) {
            EXPECT_NEAR(shorter.GetCenter().x, longest.GetCenter().x, bearing);
        } else {
            EXPECT_NEAR(shorter.max.x, longest.max.x, bearing);
        }
    }
}

TEST_F(TextTest, TheTallestLineIsTheHeightAndLinesStepByIt) {
    Text* label = Label("Hg\nHg\n\nHg", 0, 30.0f);
    const BoundingBox first = LineBox(*label, "Line 0");
    const BoundingBox second = LineBox(*label, "Line 1");
    const BoundingBox fourth = LineBox(*label, "Line 3");
    EXPECT_EQ(label->GetModel()->FindNode("Line 2"), nullptr) << "an empty line makes no node";
    EXPECT_NEAR(first.GetSize().z, 30.0f, 1e-3f);
    // The lines step by the same amount, the empty one included.
    const float step = first.max.z - second.max.z;
    EXPECT_GT(step, 30.0f - 1e-3f);
    EXPECT_LT(step, 30.0f * 1.5f);
    EXPECT_NEAR(second.max.z - fourth.max.z, 2 * step, 1e-2f);

    // Changing the height only rescales.
    label->SetProp(Text::PropHeight, "60", nullptr);
    Frame();
    EXPECT_NEAR(LineBox(*label, "Line 0").GetSize().z, 60.0f, 1e-3f);
}

TEST_F(TextTest, ABlankFirstLinePutsLineOneAStepDown) {
    Text* one = Label("Word");
    Text* two = Label("   \nWord");
    EXPECT_EQ(two->GetModel()->FindNode("Line 0"), nullptr);
    ASSERT_NE(two->GetModel()->FindNode("Line 1"), nullptr);
    const float step = LineBox(*two, "Line 1").max.z - LineBox(*one, "Line 0").max.z;
    EXPECT_LT(step, -12.0f + 1e-3f) << "one line step down";
}

TEST_F(TextTest, EmptyAndBlankTextsShowThePlaceholder) {
    for (const char* words : {"", "  \n\n   "}) {
        Text* label = Label(words);
        ASSERT_NE(label->GetModel()->FindNode("Line 0"), nullptr) << "\"" << words << "\"";
        EXPECT_NEAR(label->GetBounds().GetSize().z, 12.0f, 1e-3f);
        EXPECT_TRUE(std::isfinite(label->GetModelScale()));
        EXPECT_EQ(label->GetText(), words) << "the text itself is kept";
    }
}

TEST_F(TextTest, AFontOutsideTheListDrawsWithTheDefaultAndIsKept) {
    ASSERT_FALSE(Text::GetFontNames().empty());
    Text* label = Make<Text>();
    label->Create(Vec3(500, 0, 500), "Font", 9999, 0, 0xFFFFFFFF, 12, 0, 0);
    EXPECT_EQ(Text::FontFamilyOf(9999), Text::FontFamilyOf(Text::GetDefaultFontIndex()));
    EXPECT_NE(label->GetModel()->FindNode("Line 0"), nullptr);
    std::string text;
    label->GetPropText(Text::PropFont, text, nullptr);
    EXPECT_EQ(text, "9999");
    EXPECT_NE(SaveBlock(*label).find("Font=9999"), std::string::npos);
    // The default is the family that stands in for "Arial" here.
    const std::string family = Text::GetFontNames()[size_t(Text::GetDefaultFontIndex())];
    EXPECT_TRUE(EqualNoCase(family, "Arial") || EqualNoCase(family, Platform::Font::MapFamily("Arial")));
    for (size_t i = 1; i < Text::GetFontNames().size(); ++i) {
        EXPECT_LE(CompareNoCase(Text::GetFontNames()[i - 1], Text::GetFontNames()[i]), 0) << "sorted without case";
    }
}

TEST_F(TextTest, DraggingTheScaleKeepsTheHeightBetween6And240) {
    Text* label = Label("Scale");
    Vec3 startScale;
    label->GetScale(startScale);
    label->Scale(Matrix(), Vec3(500, 0, 500), Vec3(500, 0, 500), startScale, Vec3(-0.9f, 0, -0.9f));
    EXPECT_EQ(label->GetHeight(), 6.0f);
    EXPECT_TRUE(label->IsRebuildPending());
    label->Scale(Matrix(), Vec3(500, 0, 500), Vec3(500, 0, 500), startScale, Vec3(40, 0, 40));
    EXPECT_EQ(label->GetHeight(), 240.0f);
    // Turning by the handle lowers the stored angle, and the label turns by minus it.
    label->Rotate(Matrix(), Vec3(500, 0, 500), Vec3(500, 0, 500), label->GetYaw(), 0.5f);
    EXPECT_NEAR(label->GetAngle(), (6.2831855f - 0.5f) * 57.2957763671875f, 1e-2f);
}

TEST_F(TextTest, KeysRoundTripWithSeveralLines) {
    auto* label = Make<Text>();
    label->Create(Vec3(120, 5, 340), "Koi pond\nDepth 30\"\n  100%", Text::GetDefaultFontIndex(), 3, 0xFF204080, 18, 45,
                  1);
    const std::string block = SaveBlock(*label);
    Text* copy = LoadBlock<Text>(block);
    EXPECT_EQ(copy->GetText(), "Koi pond\nDepth 30\"\n  100%");
    EXPECT_EQ(copy->GetStyle(), 3);
    EXPECT_EQ(copy->GetAlign(), 1);
    EXPECT_EQ(copy->GetColor(), 0xFF204080u);
    EXPECT_EQ(copy->GetHeight(), 18.0f);
    EXPECT_EQ(copy->GetAngle(), 45.0f);
    EXPECT_EQ(copy->GetPos(), Vec3(120, 5, 340)) << "the label keeps its height as given";
    EXPECT_EQ(SaveBlock(*copy), block);
    EXPECT_NE(copy->GetModel()->FindNode("Line 2"), nullptr);

    Text::BuildDefaultProps();
    std::vector<int32_t> ids;
    for (const Prop& row : Text::GetDefaultProps()) {
        ids.push_back(row.id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5, 7, 6, 8, 10, 9}));
    EXPECT_EQ(Text::GetDefaultProps().GetInt(Text::PropFont, -1), Text::GetDefaultFontIndex());
    EXPECT_EQ(Text::GetDefaultProps()[Text::GetDefaultProps().Find(Text::PropFont)].params, Text::GetFontChoice());
}

TEST_F(TextTest, TheTextMeshHasBothCapsAndOpenHoles) {
    auto font = Platform::Font::Create(Text::FontFamilyOf(Text::GetDefaultFontIndex()), 12);
    ASSERT_NE(font, nullptr);
    TextMeshData data;
    ASSERT_TRUE(BuildTextMesh(*font, "o", 0.001f, data));
    ASSERT_FALSE(data.indices.empty());
    float frontArea = 0.0f;
    float backArea = 0.0f;
    BoundingBox box;
    for (const MeshVertex& v : data.vertices) {
        box.Extend(Vec3(v.x, v.y, v.z));
        EXPECT_EQ(v.z, 0.0f);
    }
    const Vec2 centre(box.GetCenter().x, box.GetCenter().y);
    for (size_t i = 0; i < data.indices.size(); i += 3) {
        const MeshVertex& a = data.vertices[data.indices[i]];
        const MeshVertex& b = data.vertices[data.indices[i + 1]];
        const MeshVertex& c = data.vertices[data.indices[i + 2]];
        const float area = 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        // The front faces -z and runs clockwise seen from there; the back the other way.
        if (a.nz < 0) {
            EXPECT_LE(area, 0.0f);
            frontArea -= area;
        } else {
            EXPECT_GE(area, 0.0f);
            backArea += area;
        }
        // No triangle covers the middle of the o.
        const float s1 = (b.x - a.x) * (centre.y - a.y) - (b.y - a.y) * (centre.x - a.x);
        const float s2 = (c.x - b.x) * (centre.y - b.y) - (c.y - b.y) * (centre.x - b.x);
        const float s3 = (a.x - c.x) * (centre.y - c.y) - (a.y - c.y) * (centre.x - c.x);
        EXPECT_FALSE((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0)) << "triangle " << i / 3;
    }
    EXPECT_GT(frontArea, 0.05f);
    EXPECT_NEAR(frontArea, backArea, 1e-5f);
    // In ems: an o is about half an em wide.
    EXPECT_GT(box.GetSize().x, 0.3f);
    EXPECT_LT(box.GetSize().x, 0.8f);
}

TEST_F(TextTest, ALineTooLongForOneMeshSaysSo) {
    auto* label = Make<Text>();
    label->Create(Vec3(500, 0, 500), std::string(1500, '@'), Text::GetDefaultFontIndex(), 0, 0xFFFFFFFF, 12, 0, 0);
    ModelNode* line = label->GetModel()->FindNode("Line 0");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetMeshes().size(), 1u);
    EXPECT_LE(line->GetMeshes()[0]->GetVertexCount(), 65535);
    auto probe = Make<Text>();
    probe->Create(Vec3(500, 0, 500), Text::TooLongText, Text::GetDefaultFontIndex(), 0, 0xFFFFFFFF, 12, 0, 0);
    EXPECT_EQ(line->GetMeshes()[0]->GetVertexCount(),
              probe->GetModel()->FindNode("Line 0")->GetMeshes()[0]->GetVertexCount());
}

// A character that the label's font lacks (池 in a Latin font) is built from the outline of an installed
// font that has it: a square ideograph of many strokes, not the font's missing-glyph box, which still
// stands for a character that no installed font has.
TEST_F(TextTest, ACharacterTheFontLacksIsBuiltFromAFontThatHasIt) {
    Text* ideograph = Label("\xE6\xB1\xA0", 0, 100.0f);
    Text* box = Label("\xF4\x8F\xBF\xBD", 0, 100.0f); // U+10FFFD, private use
    auto vertices = [](Text& label) {
        const ModelNode* line = label.GetModel()->FindNode("Line 0");
        return line == nullptr || line->GetMeshes().empty() ? 0 : line->GetMeshes()[0]->GetVertexCount();
    };
    ASSERT_GT(vertices(*box), 0);
    EXPECT_GT(vertices(*ideograph), 4 * vertices(*box));
    const Vec3 size = LineBox(*ideograph, "Line 0").GetSize();
    EXPECT_NEAR(size.x / size.z, 1.0f, 0.15f);
    const Vec3 boxSize = LineBox(*box, "Line 0").GetSize();
    EXPECT_LT(boxSize.x / boxSize.z, 0.8f);
}

// An "L" seen from above on the software device: its stem on the left, its foot at the bottom.
TEST_F(TextTest, TheSoftwareDeviceShowsALabelThatReadsFromAbove) {
    device.reset();
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 160, 160}, Platform::WindowStyle::Popup));
    Text* label = nullptr;
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { label->Draw(context); };
    std::unique_ptr<Device> soft = GetDeviceBackEnds().software(hooks);
    ASSERT_TRUE(soft->Init(&window, nullptr));
    // Made on the software device, which holds the label's buffers.
    label = Label("L", 0, 100.0f);
    const BoundingBox box = label->GetBounds();
    Transform above;
    const Vec3 centre = box.GetCenter();
    // From straight above with +z up the screen, as the plan looks.
    above.SetLookAt(centre + Vec3(0, 400, 0), centre, Vec3(0, 0, 1));
    const uint32_t background = 0xFF000000u;
    Platform::Image image = soft->RenderToBitmap(above, nullptr, 160, 160, background);
    soft.reset();
    window.Destroy();
    ASSERT_EQ(image.width, 160);
    Platform::WritePng(Platform::Bitmap(image), scratch + "/text_look.png");

    int left = 160, right = -1, top = 160, bottom = -1;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            if ((image.At(x, y) & 0xFFFFFF) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_LT(left, right) << "the label is drawn, not culled";
    ASSERT_LT(top, bottom);
    auto lit = [&](int x, int y) { return (image.At(x, y) & 0xFFFFFF) != 0; };
    const int w = right - left;
    const int h = bottom - top;
    EXPECT_TRUE(lit(left + w / 8, top + h / 4)) << "the stem stands on the left";
    EXPECT_FALSE(lit(right - w / 8, top + h / 4)) << "nothing at the top right: not mirrored";
    EXPECT_TRUE(lit(right - w / 8, bottom - h / 20)) << "the foot runs along the bottom: not upside down";
}
