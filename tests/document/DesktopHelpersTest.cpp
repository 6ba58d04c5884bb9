// The desktop helpers: string parts, line splitting, cursor wrapping, texture sequences, display
// format names, font names, model iterators, child window placement and the resource texts.
#include "document/DesktopHelpers.h"

#include "core/App.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/ModelIterators.h"
#include "platform/ResourceStore.h"
#include "platform/Window.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"
#include "support/TestPaths.h"

#include <algorithm>

#include <gtest/gtest.h>

TEST(DesktopHelpers, SplitsResourceStringsIntoTheirParts) {
    // The second string is put into the format taken from the first.
    EXPECT_EQ(FormatResourceString(DocumentStringId::AddFormat, DocumentStringId::ObjectName), "Add Object");
    EXPECT_EQ(ResourceStringFirstPart(DocumentStringId::Cut), "Cut");
    // A resource string holds its parts separated by newlines. A part that is not there comes back
    // empty, as the third does here.
    EXPECT_EQ(ResourceStringSecondPart(DocumentStringId::Cut), "Cut the selection and put it on the clipboard");
    EXPECT_EQ(ResourceStringThirdPart(DocumentStringId::Cut), "");
    EXPECT_EQ(ResourceStringFirstPart(DocumentStringId::Select), "Select"); // no newline: the whole text
    EXPECT_EQ(ResourceStringSecondPart(DocumentStringId::Select), "");
}

TEST(DesktopHelpers, SplitLinesCountsAFinalLineWithoutNewline) {
    std::vector<std::string> lines{"kept"};
    // Lines are appended to what the list holds, and the result counts the added lines alone: 2
    // here, with three in the list.
    EXPECT_EQ(SplitLines("a\nb", lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "a", "b"}));
    EXPECT_EQ(SplitLines("", lines), 0);
    // The empty line in the middle counts, but the newline at the end closes "y" and does not
    // begin a fourth line.
    EXPECT_EQ(SplitLines("x\n\ny\n", lines), 3);
    EXPECT_EQ(lines.back(), "y");
    EXPECT_EQ(lines[lines.size() - 2], "");
}

TEST(DesktopHelpers, WrapsTheCursorToTheOppositeEdge) {
    const Platform::Rect rect{100, 50, 400, 250};
    // The result is an offset to add to the cursor, not a position. 405 is past the right edge at
    // 400, and 405 - 305 = 100 puts it on the left edge.
    EXPECT_EQ(WrapCursorInView({405, 100}, rect, true, false), (Platform::Point{-305, 0}));
    // The flags allow wrapping across and down separately; with the first one off, the same cursor
    // stays where it is.
    EXPECT_EQ(WrapCursorInView({405, 100}, rect, false, true), (Platform::Point{0, 0}));
    // 40 is above the top edge at 50, and 40 + 210 = 250 puts the cursor on the bottom edge.
    EXPECT_EQ(WrapCursorInView({200, 40}, rect, true, true), (Platform::Point{0, 210}));
    EXPECT_EQ(WrapCursorInView({200, 100}, rect, true, true), (Platform::Point{0, 0}));
}

TEST(DesktopHelpers, FillsDwords) {
    uint32_t values[4] = {1, 2, 3, 4};
    // The count is in values, not bytes: three of the four are filled and the last must stay 4.
    // The fill value is also the result.
    EXPECT_EQ(FillDwords(values, 0xABCDu, 3), 0xABCDu);
    EXPECT_EQ(values[2], 0xABCDu);
    EXPECT_EQ(values[3], 4u);
}

namespace {

// Texture files in memory: the default texture and whatever a test adds.
class SequenceReader : public TextureFileReader {
public:
    bool ReadImage(const std::string& path, Platform::Image& out, bool& tga) override {
        // The default file can be read in every test, because a sequence without frames falls back
        // to it. Any other path must be listed, and a false result is what marks a frame as
        // missing.
        if (path != Texture::DefaultFile && std::find(files.begin(), files.end(), path) == files.end()) {
            return false;
        }
        // The picture is a small plain one, since the tests look at names and reference counts and
        // not at pixels.
        out = Platform::Image(4, 4, 0xFF204060);
        tga = false;
        return true;
    }
    bool ReadCubeImage(const std::string&, std::array<std::vector<Platform::Image>, 6>&) override { return false; }
    std::vector<std::string> files;
};

class TextureSequenceTest : public testing::Test {
protected:
    // The libraries have to exist before a test asks for a texture, and the reader decides which
    // files can be loaded into them.
    TextureSequenceTest() {
        App::Get().CreateLibraries();
        App::Get().SetCurrentTime(1000);
        SetTextureFileReader(&reader);
    }
    ~TextureSequenceTest() override {
        // The list's references are released before the libraries that hold the same textures are
        // deleted. The reader is a member of this fixture, so it is taken out before it is
        // destroyed.
        textures.clear();
        App::Get().DeleteLibraries();
        SetTextureFileReader(nullptr);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& texture : textures) {
            names.push_back(texture->GetName());
        }
        return names;
    }
    SequenceReader reader;
    std::vector<ResourceRef<Texture>> textures;
};

} // namespace

TEST_F(TextureSequenceTest, NumbersFramesUntilOneIsMissing) {
    // Frame 04 is left out on purpose. Loading must stop there, although 05 can be read.
    reader.files = {"fx\\drop00.tga", "fx\\drop01.tga", "fx\\drop02.tga", "fx\\drop03.tga", "fx\\drop05.tga"};
    // An entry from an earlier load, to show that a new load replaces the list and does not add to
    // it.
    textures.emplace_back(GetTexture("left over", false));
    LoadTextureSequence("fx\\drop%02d.tga", textures);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"fx\\drop00.tga", "fx\\drop01.tga", "fx\\drop02.tga", "fx\\drop03.tga"}));
    // The list holds the textures: the library's own reference and the list's.
    EXPECT_EQ(textures[0]->GetRefCount(), 2);

    // No frame of this name exists, so the list gets the default texture and is not left empty.
    LoadTextureSequence("fx\\rain%02d.tga", textures);
    EXPECT_EQ(Names(), (std::vector<std::string>{"default.tga"}));
    // A name without a number format is loaded as a single texture.
    LoadTextureSequence("fx\\drop03.tga", textures);
    EXPECT_EQ(Names(), (std::vector<std::string>{"fx\\drop03.tga"}));
    // Other percent signs in a name are not formats.
    reader.files = {"fx\\100%s00.tga"};
    LoadTextureSequence("fx\\100%s%02d.tga", textures);
    // Just the %02d was replaced by the frame number; the %s went through as plain text.
    EXPECT_EQ(Names(), (std::vector<std::string>{"fx\\100%s00.tga"}));
}

TEST(DesktopHelpers, NamesDisplayFormatsByTheirChannels) {
    // A format the function has no name for is written as its number in hexadecimal with an H
    // behind it, so 0x1A2B gives 1A2BH. Of the named formats, R8G8B8 is the one written without
    // spaces.
    const std::pair<PixelFormat, const char*> cases[] = {
        {PixelFormat::R8G8B8, "R8G8B8"},       {PixelFormat::A8R8G8B8, "A R8 G8 B8"},
        {PixelFormat::X8R8G8B8, "X R8 G8 B8"}, {PixelFormat::R5G6B5, "R5 G6 B5"},
        {PixelFormat::A8B8G8R8, "A B8 G8 R8"}, {PixelFormat::X8B8G8R8, "X B8 G8 R8"},
        {PixelFormat::A4R4G4B4, "7H"},         {static_cast<PixelFormat>(0x1A2B), "1A2BH"},
    };
    for (const auto& [format, name] : cases) {
        EXPECT_EQ(D3DFormatName(format), name);
    }
}

TEST(DesktopHelpers, ListsFontFamiliesWithoutRegardToCase) {
    std::vector<std::string> names{"kept"};
    EnumFontNames(names);
    // The names are added behind the existing entry, so this needs at least one font on the
    // machine.
    ASSERT_GT(names.size(), 1u);
    EXPECT_EQ(names[0], "kept");
    // Sorting is checked from the second entry on, because "kept" was there before and takes no
    // part in the order.
    EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end(),
                               [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }));
}

TEST(DesktopHelpers, ModelIteratorsWalkNodesBeforeTheirChildrenAndHoldTheModel) {
    // The root has the children trunk and leaves, and trunk has the child branch. One mesh hangs
    // on trunk and one on the root, so a walk has to look at both levels to find them.
    Model model("tree.qvm");
    model.InitEmpty();
    ModelNode& root = model.GetRoot();
    auto trunk = std::make_unique<ModelNode>("trunk", &model);
    trunk->AddChild(std::make_unique<ModelNode>("branch", &model));
    trunk->AddMesh(std::make_unique<Mesh>());
    root.AddChild(std::move(trunk));
    root.AddChild(std::make_unique<ModelNode>("leaves", &model));
    root.AddMesh(std::make_unique<Mesh>());
    // Read before an iterator exists, so that the checks compare with this number and do not
    // depend on how many references a new model starts with.
    const int held = model.GetRefCount();
    {
        ModelNodeIterator nodes(&model);
        EXPECT_EQ(model.GetRefCount(), held + 1);
        std::vector<std::string> names;
        while (ModelNode* node = nodes.Next()) {
            names.push_back(node->GetName());
        }
        // The walk goes down before it goes sideways: branch comes before leaves, although leaves
        // is a direct child of the root.
        EXPECT_EQ(names, (std::vector<std::string>{root.GetName(), "trunk", "branch", "leaves"}));
        // An iterator that has reached the end keeps giving null and does not start over.
        EXPECT_EQ(nodes.Next(), nullptr);

        ModelMeshIterator meshes(&model);
        int count = 0;
        while (meshes.Next() != nullptr) {
            ++count;
        }
        EXPECT_EQ(count, 2);
    }
    // Both iterators ended with the block and must have given back their references; otherwise the
    // model would count as in use.
    EXPECT_EQ(model.GetRefCount(), held);
}

TEST(DesktopHelpers, MovesAChildWindowOnlyWhenItIsElsewhere) {
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window parent;
    Platform::Window child;
    ASSERT_TRUE(parent.CreateTopLevel(nullptr, {50, 50, 450, 350}, Platform::WindowStyle::Popup));
    // The child's rectangle is relative to the parent, so the parent's own place at 50, 50 does
    // not enter into the checks below.
    ASSERT_TRUE(child.CreateChild(parent, {10, 10, 110, 60}, 1, Platform::WindowStyle::Visible));
    // The result says whether the window was moved. The child is already at this rectangle, so
    // nothing is done, and the same holds for the repeated call further down.
    EXPECT_FALSE(MoveWindowToRect(parent, child, {10, 10, 110, 60}));
    EXPECT_TRUE(MoveWindowToRect(parent, child, {20, 30, 220, 130}));
    EXPECT_EQ(child.GetRectInParent(), (Platform::Rect{20, 30, 220, 130}));
    EXPECT_FALSE(MoveWindowToRect(parent, child, {20, 30, 220, 130}));
    // The child is destroyed while its parent still exists.
    child.Destroy();
    parent.Destroy();
}

TEST(DesktopHelpers, ResourceTextsHoldTheSceneMessages) {
    Platform::ResourceStore store;
    ASSERT_TRUE(store.LoadFolder(BuiltDataPath("resources")));
    for (int id : {DocumentStringId::Untitled, DocumentStringId::SaveChanges, DocumentStringId::SaveBeforeWizard,
                   DocumentStringId::SampleGardens, DocumentStringId::StyleFiles, DocumentStringId::BitmapFiles}) {
        // The text loaded from the resource folder must match the one the program gives for the
        // same id, so a change to one has to be made to the other. The id is printed on failure,
        // since the loop does not show which text differed.
        const std::string* text = store.GetString(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(*text, DocumentString(id)) << id;
    }
    // Checked for null first, because the next line dereferences the result. The text must keep
    // its %s, the place where a name is filled in.
    ASSERT_NE(store.GetString(StringId::MovieWriteFailed), nullptr);
    EXPECT_EQ(*store.GetString(StringId::MovieWriteFailed), "Error writing %s. The disk may be full.");
}
