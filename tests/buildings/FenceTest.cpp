// Fences: style files as they are written and read (with values held within their limits and damaged
// files that still end), the limits of the style's rows, a style file that is gone, and the geometry of
// sections, posts, rails and boards on flat and sloping ground, with values that once hung or froze the
// build.
#include "HardscapeFixture.h"

#include "core/Persist.h"
#include "document/SceneQueries.h"
#include "objects/buildings/Fence.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using hardscape::HardscapeTest;

namespace {

// The tests share this one path, and each new style text overwrites the last one. What a fence
// gets therefore depends on what was written here just before its Create.
constexpr const char* StylePath = "data\\deck_fence\\fence_style\\test.sty";

// The stream prints floats in their short form, 60 rather than 60.000000, and the tests below find
// and cut pieces such as "PostHeight=60" by their exact length. The class line must stay first, as
// one case drops it by its 15 characters, CR LF included.
std::string StyleText(const FenceStyle& s, const std::string& texture = "data\\deck_fence\\cedar.jpg") {
    std::ostringstream text;
    text << "[Class]=Fence\r\nPostHeight=" << s.postHeight << "\r\nBoardWidth=" << s.boardWidth
         << "\r\nBoardHeight=" << s.boardHeight << "\r\nBoardSpacing=" << s.boardSpacing
         << "\r\nBoardOffset=" << s.boardOffset << "\r\nPostSpacing=" << s.postSpacing
         << "\r\nRailOffset=" << s.railOffset << "\r\nRailStyle=" << s.railStyle << "\r\nBoardStyle=" << s.boardStyle
         << "\r\nCapStyle=" << s.capStyle << "\r\nNumRails=" << s.numRails << "\r\nTexture=" << texture << "\r\n";
    return text.str();
}

// What a section's mesh holds, told apart by the sizes of the part boxes.
struct SectionParts {
    std::vector<BoundingBox> posts;
    std::vector<BoundingBox> caps;
    std::vector<BoundingBox> rails;
    std::vector<BoundingBox> boards;
};

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

class FenceTest : public HardscapeTest {
protected:
    void SetUp() override {
        // The base goes first, since the part models are written into the data folder it provides,
        // and they have to be there before a test creates a fence.
        HardscapeTest::SetUp();
        WritePartModels();
    }

    // The style reaches the fence only through the file, so GetStyle may differ from the argument
    // where the reader holds a value to its limit. The empty texture name makes the fence take the
    // texture of its style.
    Fence* MakeFence(const std::vector<Vec3>& points, const FenceStyle& style, bool stepped = false,
                     float elevation = 0) {
        WriteDataFile(StylePath, StyleText(style));
        auto* fence = Make<Fence>();
        fence->Create(points, "", StylePath, elevation, stepped, false);
        return fence;
    }

    // Works only with the fixture's box models: a cap is 1 high, a rail 3.5 high, a post 3.5
    // across its narrower side, and what is left counts as a board. Height is asked first. A rail
    // that climbs a slope has a box taller than 3.5 and lands among the boards, so on a following
    // fence only the posts are worth reading.
    static SectionParts Sort(const std::vector<BoundingBox>& boxes) {
        SectionParts parts;
        for (const BoundingBox& b : boxes) {
            const Vec3 size = b.GetSize();
            if (Near(size.y, 1.0f)) {
                parts.caps.push_back(b);
            } else if (Near(size.y, 3.5f)) {
                parts.rails.push_back(b);
            } else if (Near(std::min(size.x, size.z), 3.5f)) {
                parts.posts.push_back(b);
            } else {
                parts.boards.push_back(b);
            }
        }
        return parts;
    }

    // Pools the parts of all sections, in mesh order and then in the order the boxes were added.
    // The end post belongs to a section's mesh and adds no mesh of its own.
    static SectionParts AllParts(Fence* fence) {
        std::vector<BoundingBox> boxes;
        for (const Mesh* mesh : MeshesOf(fence->GetModel()->GetRoot())) {
            for (const BoundingBox& b : BoxesOf(*mesh)) {
                boxes.push_back(b);
            }
        }
        return Sort(boxes);
    }
};

} // namespace

TEST_F(FenceTest, StyleFilesAreReadWithinTheirLimits) {
    struct Case {
        const char* name;
        std::string text;
        FenceStyle expected;
        std::string texture;
    };
    FenceStyle full;
    full.postHeight = 60;
    full.boardWidth = 5.5f;
    full.boardHeight = 58;
    full.boardSpacing = 0.5f;
    full.boardOffset = 2;
    full.postSpacing = 90;
    full.railOffset = 6;
    full.railStyle = 1;
    full.boardStyle = 2;
    full.capStyle = 3;
    full.numRails = 3;
    // Expected where reading stops early: plain zeros, not the values of a freshly constructed
    // style, whose post spacing for one is 96.
    FenceStyle zero{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    FenceStyle noOffset = full;
    noOffset.boardOffset = 0;
    std::string lacking = StyleText(full);
    // Takes out the whole line with its CR LF, 15 characters. This relies on the offset of 2 being
    // printed as a single digit.
    lacking.erase(lacking.find("BoardOffset"), std::string("BoardOffset=2\r\n").size());
    std::string lower = StyleText(full);
    for (const char* key : {"PostHeight", "BoardWidth", "NumRails"}) {
        std::string k = key;
        const size_t at = lower.find(k);
        for (size_t i = 0; i < k.size(); ++i) {
            lower[at + i] = char(std::tolower(lower[at + i]));
        }
    }
    // Two rails of 3.5 under a 72 post leave (72 - 7) / 2 = 32.5 as the highest rail offset, so 40
    // comes down to 32.5. The board height of 40 lies below the board offset of 50, and on reading
    // it is the height that gives way, rising to 50.
    FenceStyle tooHigh = full;
    tooHigh.postHeight = 72;
    tooHigh.numRails = 2;
    tooHigh.railOffset = 40;
    tooHigh.boardOffset = 50;
    tooHigh.boardHeight = 40;
    FenceStyle held = tooHigh;
    held.railOffset = 32.5f;
    held.boardHeight = 50;
    FenceStyle manyRails = full;
    manyRails.postHeight = 72;
    manyRails.numRails = 1000000000;
    FenceStyle heldRails = manyRails;
    heldRails.numRails = 32;
    // 32 rails of 3.5 take up 112, more than the 72 of the post, so the limit is (72 - 112) / 2 =
    // -20. The offset follows it below zero, as nothing holds it at 0 from below.
    heldRails.railOffset = (72 - 32 * 3.5f) * 0.5f;
    std::string notANumber = StyleText(full);
    // The 13 characters replaced are "PostHeight=60". The value is read as 0, which moves the rail
    // offset's limit to (0 - 10.5) / 2 = -5.25, while the board height and offset keep their own
    // values.
    notANumber.replace(notANumber.find("PostHeight=60"), 13, "PostHeight=nan");
    FenceStyle noHeight = full;
    noHeight.postHeight = 0;
    noHeight.railOffset = (0 - 3 * 3.5f) * 0.5f;

    // In the stray line case every key after the unknown one is lost, although those lines are
    // well formed; the texture then falls back to the default.
    const Case cases[] = {
        {"every key", StyleText(full), full, "data\\deck_fence\\cedar.jpg"},
        {"a key missing", lacking, noOffset, "data\\deck_fence\\cedar.jpg"},
        {"a stray line after the class", "[Class]=Fence\r\nColour=red\r\n" + StyleText(full).substr(15), zero,
         Fence::DefaultTexture},
        {"keys in another case", lower, full, "data\\deck_fence\\cedar.jpg"},
        {"the rows' limits", StyleText(tooHigh), held, "data\\deck_fence\\cedar.jpg"},
        {"a billion rails", StyleText(manyRails), heldRails, "data\\deck_fence\\cedar.jpg"},
        {"not a number", notANumber, noHeight, "data\\deck_fence\\cedar.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDataFile(StylePath, c.text);
        // Each case needs a new fence: one that already holds this path does not read the file
        // again when it is given the same path.
        auto* fence = Make<Fence>();
        fence->Create({Vec3(600, 0, 600), Vec3(800, 0, 600)}, "", StylePath, 0, false, false);
        const FenceStyle& s = fence->GetStyle();
        EXPECT_FLOAT_EQ(c.expected.postHeight, s.postHeight);
        EXPECT_FLOAT_EQ(c.expected.boardWidth, s.boardWidth);
        EXPECT_FLOAT_EQ(c.expected.boardHeight, s.boardHeight);
        EXPECT_FLOAT_EQ(c.expected.boardSpacing, s.boardSpacing);
        EXPECT_FLOAT_EQ(c.expected.boardOffset, s.boardOffset);
        EXPECT_FLOAT_EQ(c.expected.postSpacing, s.postSpacing);
        EXPECT_FLOAT_EQ(c.expected.railOffset, s.railOffset);
        EXPECT_EQ(c.expected.railStyle, s.railStyle);
        EXPECT_EQ(c.expected.boardStyle, s.boardStyle);
        EXPECT_EQ(c.expected.capStyle, s.capStyle);
        EXPECT_EQ(c.expected.numRails, s.numRails);
        EXPECT_EQ(c.texture, fence->GetStyleTexture());
        EXPECT_EQ(c.texture, fence->GetTextureName()) << "a new fence without a texture takes its style's";
    }
    // Limits and damaged values are applied silently; not one of the cases above raises a prompt.
    EXPECT_TRUE(prompter.texts.empty());
}

TEST_F(FenceTest, AWrittenStyleIsThirteenLinesThatReadBackTheSame) {
    FenceStyle style;
    style.postHeight = 54;
    style.boardStyle = 4;
    style.numRails = 3;
    style.railOffset = 5;
    Fence* fence = MakeFence({Vec3(600, 0, 600), Vec3(800, 0, 600)}, style);
    // The writer takes a host path while Create below takes the data path of the same file. The
    // folder exists already, because MakeFence has put test.sty in it.
    const std::string host = dataFolder + "/deck_fence/fence_style/saved.sty";
    ASSERT_TRUE(fence->WriteStyleFile(host));
    // Opened as binary so that no platform turns CR LF into LF. getline then removes only the LF
    // and leaves the CR at the end of the line to be checked.
    std::ifstream file(host, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        // Has to stop the test, since back() on an empty string is undefined.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ('\r', line.back()) << "every line ends with CR LF";
        lines.push_back(line.substr(0, line.size() - 1));
    }
    ASSERT_EQ(13u, lines.size());
    EXPECT_EQ("[Class]=Fence", lines.front());
    EXPECT_EQ("Texture=data\\deck_fence\\cedar.jpg", lines.back());
    EXPECT_EQ("PostHeight=54.000000", lines[1]);

    auto* copy = Make<Fence>();
    copy->Create({Vec3(600, 0, 700), Vec3(800, 0, 700)}, "", "data\\deck_fence\\fence_style\\saved.sty", 0, false,
                 false);
    EXPECT_FLOAT_EQ(54, copy->GetStyle().postHeight);
    EXPECT_EQ(4, copy->GetStyle().boardStyle);
    EXPECT_EQ(3, copy->GetStyle().numRails);
    EXPECT_FLOAT_EQ(5, copy->GetStyle().railOffset);
}

TEST_F(FenceTest, TheRowsHoldTheirLimits) {
    Fence* fence = MakeFence({Vec3(600, 0, 600), Vec3(800, 0, 600)}, FenceStyle());
    std::string text;
    // The order matters: the offset has to be 10 before the height is set to 5. In the rows the
    // value being edited gives way to the other one, so the height stops at 10, and then the
    // offset of 30 stops at that height.
    fence->SetProp(Fence::PropBoardOffset, "10", nullptr);
    fence->SetProp(Fence::PropBoardHeight, "5", nullptr);
    EXPECT_FLOAT_EQ(10, fence->GetStyle().boardHeight) << "never below the offset";
    fence->SetProp(Fence::PropBoardOffset, "30", nullptr);
    EXPECT_FLOAT_EQ(10, fence->GetStyle().boardOffset) << "never above the height";
    fence->SetProp(Fence::PropRailOffset, "40", nullptr);
    // The default 72 post with two rails gives (72 - 7) / 2 = 32.5, and the row's text shows this
    // held value, not the 40 that was typed.
    EXPECT_FLOAT_EQ(32.5f, fence->GetStyle().railOffset);
    fence->GetPropText(Fence::PropRailOffset, text, nullptr);
    EXPECT_EQ("32.500000", text);
    // The same style file in another case reads nothing again: the row's change stays.
    fence->SetProp(Fence::PropPostHeight, "50", nullptr);
    fence->SetProp(Fence::PropStyleFile, "DATA\\Deck_Fence\\fence_style\\TEST.sty", nullptr);
    // Reading the file again would bring back 72. The stored path also keeps its first spelling.
    EXPECT_FLOAT_EQ(50, fence->GetStyle().postHeight);
    EXPECT_EQ(StylePath, fence->GetStyleFile());
}

TEST_F(FenceTest, AStyleFileThatIsGoneIsToldOnceAndTheFenceStillStands) {
    Fence* fence = MakeFence({Vec3(600, 0, 600), Vec3(800, 0, 600)}, FenceStyle());
    std::string block = SaveBlock(*fence);
    // Both names are 8 characters long, so nothing else in the saved block shifts.
    block.replace(block.find("test.sty"), 8, "gone.sty");
    prompter.texts.clear();
    auto* loaded = LoadBlock<Fence>(block);
    ASSERT_EQ(1u, prompter.texts.size());
    EXPECT_EQ("Error opening data\\deck_fence\\fence_style\\gone.sty", prompter.texts[0]);
    // The constructor's style: two sections of 96 and the end post.
    const FenceStyle fresh;
    EXPECT_FLOAT_EQ(fresh.postSpacing, loaded->GetStyle().postSpacing);
    EXPECT_EQ(2u, MeshesOf(loaded->GetModel()->GetRoot()).size());
    // Further frames must not try the missing file again and prompt once more.
    Frame();
    EXPECT_EQ(1u, prompter.texts.size());
}

TEST_F(FenceTest, SectionsPostsRailsAndBoards) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        int32_t railStyle;
        int32_t rails;
        size_t sections;
        size_t posts;
        size_t railCount;
        size_t boards;
    };
    const std::vector<Vec3> square = {Vec3(600, 0, 600), Vec3(696, 0, 600), Vec3(696, 0, 696), Vec3(600, 0, 696),
                                      Vec3(600, 0, 600)};
    // The numbers after the points are rail style, rails, sections, posts, rail count and boards.
    // A section of 96 takes 13 boards, so two give 26 and the closed square's four give 52. Rail
    // style 1 builds rails without boards.
    const Case cases[] = {
        // Two sections and the end post; the last 8 units get no section.
        {"200 long", {Vec3(600, 0, 600), Vec3(800, 0, 600)}, 0, 2, 2, 3, 4, 26},
        {"5 long", {Vec3(600, 0, 600), Vec3(605, 0, 600)}, 0, 2, 0, 0, 0, 0},
        {"ranch", {Vec3(600, 0, 600), Vec3(696, 0, 600)}, 1, 3, 1, 2, 3, 0},
        {"no rails", {Vec3(600, 0, 600), Vec3(696, 0, 600)}, 0, 0, 1, 2, 0, 13},
        // Closed on its first point: four sections, four posts, no end post.
        {"closed", square, 0, 2, 4, 4, 8, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FenceStyle style;
        style.railStyle = c.railStyle;
        style.numRails = c.rails;
        Fence* fence = MakeFence(c.points, style);
        EXPECT_EQ(c.sections, MeshesOf(fence->GetModel()->GetRoot()).size());
        const SectionParts parts = AllParts(fence);
        EXPECT_EQ(c.posts, parts.posts.size());
        EXPECT_EQ(c.posts, parts.caps.size()) << "every post has its cap";
        EXPECT_EQ(c.railCount, parts.rails.size());
        EXPECT_EQ(c.boards, parts.boards.size());
    }
}

TEST_F(FenceTest, ThirteenBoardsShareTheSectionEvenly) {
    Fence* fence = MakeFence({Vec3(600, 0, 600), Vec3(696, 0, 600)}, FenceStyle());
    SectionParts parts = AllParts(fence);
    ASSERT_EQ(13u, parts.boards.size());
    // Sorted along x so that neighbours in the list are neighbours in the fence, whatever order
    // the builder adds them in.
    std::sort(parts.boards.begin(), parts.boards.end(),
              [](const BoundingBox& a, const BoundingBox& b) { return a.min.x < b.min.x; });
    // D = (92.5 - 78) / 14 between boards; the first stands D / 92.5 x 96 past the post's face.
    const float gap = (92.5f - 78.0f) / 14.0f;
    EXPECT_NEAR(1.0357f, gap, 1e-4f);
    // 1.0357 / 92.5 x 96 = 1.0749, so the first board starts at 602.825, a little further from the
    // post than the gap between boards. The last one ends near 693.25, about 1 short of the next
    // post's face at 694.25.
    EXPECT_NEAR(600 + gap / 92.5f * 96 + 1.75f, parts.boards[0].min.x, 1e-3f);
    for (size_t k = 1; k < parts.boards.size(); ++k) {
        EXPECT_NEAR(gap, parts.boards[k].min.x - parts.boards[k - 1].max.x, 1e-3f);
    }
    // In front of the post line by 1.25, and as high as the style says.
    EXPECT_NEAR(600 + 1.25f, parts.boards[0].GetCenter().z, 1e-3f);
    EXPECT_NEAR(72, parts.boards[0].max.y, 1e-3f);
    fence->SetProp(Fence::PropSwitchSides, "1", nullptr);
    // The boxes are fetched anew because the earlier parts are copies from before the change. No
    // sorting is needed, as all boards share one z.
    EXPECT_NEAR(600 - 1.25f, AllParts(fence).boards[0].GetCenter().z, 1e-3f);
}

TEST_F(FenceTest, ElevationRaisesTheWholeFence) {
    Fence* fence = MakeFence({Vec3(600, 0, 600), Vec3(800, 0, 600)}, FenceStyle(), false, 10);
    // _42 is the translation along y, so the elevation is carried by the root node's matrix.
    EXPECT_FLOAT_EQ(10, fence->GetModel()->GetRoot().GetMatrix()._42);
    EXPECT_NEAR(10, fence->GetModel()->GetBounds().min.y, 1e-3f);
}

TEST_F(FenceTest, AFenceFollowsTheSlopeOrStepsDownIt) {
    // Ground rising 1 in 4 along x from x 480.
    AddRamp(BoundingBox(Vec3(480, 0, 480), Vec3(900, 0, 900)), 0.25f, 0.0f);
    Frame();
    // Holds only on the ramp, from x 480 on: the posts at 540, 636 and 732 stand at 15, 39 and 63.
    auto ground = [](float x) { return 0.25f * (x - 480); };
    const std::vector<Vec3> line = {Vec3(540, 0, 600), Vec3(732, 0, 600)};

    Fence* following = MakeFence(line, FenceStyle());
    for (const BoundingBox& post : AllParts(following).posts) {
        // The ground changes by 0.4375 over half a post's width, which the tolerance of 0.5 takes
        // in.
        EXPECT_NEAR(ground(post.GetCenter().x), post.min.y, 0.5f) << "posts stand on the ground";
        EXPECT_NEAR(72, post.max.y - post.min.y, 0.5f);
    }

    Fence* stepped = MakeFence(line, FenceStyle(), true);
    const auto sections = MeshesOf(stepped->GetModel()->GetRoot());
    ASSERT_EQ(2u, sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        const SectionParts parts = Sort(BoxesOf(*sections[i]));
        // Level at the highest ground under the section: its far end.
        const float level = ground(540 + 96 * float(i + 1));
        for (const BoundingBox& board : parts.boards) {
            EXPECT_NEAR(level, board.min.y, 0.5f);
        }
        // Guards front() below. In the last section it must give the start post rather than the
        // end post, so the order in which the builder adds posts counts here.
        ASSERT_FALSE(parts.posts.empty());
        // The post at the start reaches from the ground to 72 above the higher of its two sections.
        const BoundingBox& post = parts.posts.front();
        EXPECT_NEAR(ground(540 + 96 * float(i)), post.min.y, 0.5f);
        // The ground rises along the line, so the higher neighbour is always the section that
        // begins at this post: 39 + 72 = 111 for the first post, 63 + 72 = 135 for the second.
        EXPECT_NEAR(level + 72, post.max.y, 0.5f);
    }
}

TEST_F(FenceTest, ValuesThatOnceHungTheBuildEndAtOnce) {
    struct Case {
        const char* name;
        std::string text;
        size_t sections;
    };
    FenceStyle base;
    // Replaces everything from the key up to the CR, so the old value may have any length. The key
    // must occur in the text.
    auto with = [&](std::initializer_list<std::pair<const char*, const char*>> values) {
        std::string text = StyleText(base);
        for (const auto& [key, value] : values) {
            const size_t at = text.find(std::string(key) + "=");
            text.replace(at, text.find('\r', at) - at, std::string(key) + "=" + value);
        }
        return text;
    };
    const Case cases[] = {
        {"post spacing 0", with({{"PostSpacing", "0"}}), 2},
        {"post spacing -5", with({{"PostSpacing", "-5"}}), 2},
        {"post spacing not a number", with({{"PostSpacing", "nan"}}), 2},
        {"a billion rails", with({{"NumRails", "1000000000"}}), 2},
        {"boards of no width", with({{"BoardWidth", "0"}, {"BoardSpacing", "0"}}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDataFile(StylePath, c.text);
        auto* fence = Make<Fence>();
        fence->Create({Vec3(600, 0, 600), Vec3(800, 0, 600)}, "", StylePath, 0, false, false);
        EXPECT_EQ(c.sections, MeshesOf(fence->GetModel()->GetRoot()).size());
        // Two sections with at most 32 rails each; the ordinary cases have 4 in all.
        EXPECT_LE(AllParts(fence).rails.size(), 2u * 32u);
    }
    // Boards of no width and no spacing: none at all.
    auto* bare = Make<Fence>();
    // Reads the file left by the last case of the loop, so the case with boards of no width has to
    // stay last in the table.
    bare->Create({Vec3(600, 0, 600), Vec3(800, 0, 600)}, "", StylePath, 0, false, false);
    EXPECT_TRUE(AllParts(bare).boards.empty());

    // Hair-thin boards along a long lot fence: at most 1,024 a section and 16,384 in all.
    FenceStyle thin;
    // Without a limit, 92.5 of room would take some 92,500 boards of 0.001 in each section.
    thin.boardWidth = 0.001f;
    thin.boardSpacing = 0.0f;
    Fence* fence = MakeFence({Vec3(100, 0, 600), Vec3(2500, 0, 600)}, thin);
    size_t vertices = 0;
    for (const Mesh* mesh : MeshesOf(fence->GetModel()->GetRoot())) {
        // The 8 leaves room for a section's posts, caps and rails, at 24 vertices a box. The total
        // of 24,768 stays within the reach of the mesh's 16-bit indices.
        EXPECT_LE(mesh->GetVertexCount(), (1024 + 8) * 24);
        vertices += size_t(mesh->GetVertexCount());
    }
    // 2,400 units make 25 sections and 26 posts. At 1,024 boards each they would hold 25,600, so
    // the limit for the whole fence is what bites here.
    EXPECT_LE(vertices / 24, size_t(16384 + 26 * 8));
}
