// The document's texts: their newline-separated parts, formatting one with another, and the program's
// resource store holding the same texts.
#include "document/DocumentStrings.h"

#include "core/StringTable.h"
#include "document/CommandIds.h"
#include "platform/resource/ResourceStore.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

TEST(DocumentStrings, SplitIntoTheirParts) {
    // The second text is put into the first, so "Object" completes the add format.
    EXPECT_EQ(FormatDocumentString(StringId::AddFormat, StringId::ObjectName), "Add Object");
    EXPECT_EQ(DocumentStringFirstPart(CommandIds::Cut), "Cut");
    EXPECT_EQ(DocumentStringPart(CommandIds::Cut, 1), "Cut the selection and put it on the clipboard");
    // Parts count from zero and this text has two, so index 2 is past the end and gives an empty
    // string, not an error.
    EXPECT_EQ(DocumentStringPart(CommandIds::Cut, 2), "");
    EXPECT_EQ(DocumentStringFirstPart(StringId::Select), "Select"); // no newline: the whole text
    EXPECT_EQ(DocumentStringPart(StringId::Select, 1), "");
}

TEST(DocumentStrings, ResourceStoreHoldsTheSceneMessages) {
    Platform::ResourceStore store;
    // Stops here when the folder can't be loaded, since the lookups below would then say nothing
    // about the texts.
    ASSERT_TRUE(store.LoadFolder(BuiltDataPath("resources")));
    for (int id : {StringId::Untitled, StringId::SaveChanges, StringId::SaveBeforeWizard, StringId::SampleGardens,
                   StringId::StyleFiles, StringId::BitmapFiles}) {
        const std::string* text = store.GetString(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(*text, DocumentString(id)) << id;
    }
    ASSERT_NE(store.GetString(StringId::MovieWriteFailed), nullptr);
    // Compared with a literal, which also shows that the store returns the %s placeholder
    // unfilled.
    EXPECT_EQ(*store.GetString(StringId::MovieWriteFailed), "Error writing %s. The disk may be full.");
}
