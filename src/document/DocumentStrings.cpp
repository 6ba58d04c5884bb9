// The document's user texts.
#include "document/DocumentStrings.h"

#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "document/CommandIds.h"

namespace {

struct DocumentText {
    int id;
    const char* text;
};

// The search takes the first entry with a matching id, so a second entry for the same id would
// never be found. A newline separates parts in the command texts, but in the SaveChanges question
// it is a plain line break, so that text has to be fetched whole.
constexpr DocumentText s_texts[] = {
    {StringId::Delete, "Delete\nDelete the selection"},
    {StringId::DeleteObjects, "Delete\nDelete the selected objects"},
    {StringId::Select, "Select"},
    {StringId::SelectPoints, "Select"},
    {StringId::PropertyChange, "Property Change"},
    {StringId::InsertPoint, "Insert Point"},
    {StringId::Group, "Group\nGroup the selected objects"},
    {StringId::Ungroup, "Ungroup\nUngroup the selected groups"},
    {StringId::AddFormat, "Add %s"},
    {StringId::ObjectName, "Object"},
    {StringId::EditFormat, "Edit %s"},
    {StringId::GroupName, "Group"},
    {CommandIds::Cut, "Cut\nCut the selection and put it on the clipboard"},
    {CommandIds::Paste, "Paste\nInsert the clipboard's contents"},
    {StringId::ProductName, "Tessaly Quillmere"},
    {StringId::MovieFiles, "Movie files"},
    {StringId::BitmapFiles, "Bitmap files"},
    {StringId::StyleFiles, "Style files"},
    {StringId::SampleGardens, "Sample Water Gardens"},
    {StringId::Untitled, "Untitled"},
    {StringId::SaveChanges, "The water garden has been modified.\nDo you want to save your changes?"},
    {StringId::SaveBeforeWizard,
     "This wizard will erase the current water garden. Do you want to save your changes before continuing?"},
};

} // namespace

// An empty core text counts as lacking and falls through to the table. The result is never null,
// which lets DocumentStringPart build a std::string from it unchecked.
const char* DocumentString(int id) {
    const char* core = LoadString(id);
    if (core != nullptr && core[0] != '\0') {
        return core;
    }
    for (const DocumentText& entry : s_texts) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return "";
}

std::string DocumentStringFirstPart(int id) { return DocumentStringPart(id, 0); }

// Each pass of the loop steps over one newline. For "Cut\nCut the selection", index 1 finds the
// newline at 3 and starts at 4; index 2 finds no further newline and gives an empty string. In the
// last part the second find returns npos, and the huge length that results is cut to the end of
// the text by substr.
std::string DocumentStringPart(int id, int index) {
    const std::string text = DocumentString(id);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            return std::string();
        }
        start = newline + 1;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// Only the argument is cut to its first part, so the status text of "Group\nGroup the selected
// objects" stays out and "Add %s" becomes "Add Group".
std::string FormatDocumentString(int formatId, int argumentId) {
    return FormatStringText(DocumentString(formatId), DocumentStringFirstPart(argumentId).c_str());
}
