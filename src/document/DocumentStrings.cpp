// The document's user texts.
#include "document/DocumentStrings.h"

#include "core/StringTable.h"
#include "core/TextFormat.h"

namespace {

struct DocumentText {
    int id;
    const char* text;
};

constexpr DocumentText s_texts[] = {
    {DocumentStringId::Delete, "Delete\nDelete the selection"},
    {DocumentStringId::DeleteObjects, "Delete\nDelete the selected objects"},
    {DocumentStringId::Select, "Select"},
    {DocumentStringId::SelectPoints, "Select"},
    {DocumentStringId::PropertyChange, "Property Change"},
    {DocumentStringId::InsertPoint, "Insert Point"},
    {DocumentStringId::Group, "Group\nGroup the selected objects"},
    {DocumentStringId::Ungroup, "Ungroup\nUngroup the selected groups"},
    {DocumentStringId::AddFormat, "Add %s"},
    {DocumentStringId::ObjectName, "Object"},
    {DocumentStringId::EditFormat, "Edit %s"},
    {DocumentStringId::GroupName, "Group"},
    {DocumentStringId::Cut, "Cut\nCut the selection and put it on the clipboard"},
    {DocumentStringId::Paste, "Paste\nInsert the clipboard's contents"},
    {DocumentStringId::ProductName, "Tessaly Quillmere"},
    {DocumentStringId::MovieFiles, "Movie files"},
    {DocumentStringId::BitmapFiles, "Bitmap files"},
    {DocumentStringId::StyleFiles, "Style files"},
    {DocumentStringId::SampleGardens, "Sample Water Gardens"},
    {DocumentStringId::Untitled, "Untitled"},
    {DocumentStringId::SaveChanges, "The water garden has been modified.\nDo you want to save your changes?"},
    {DocumentStringId::SaveBeforeWizard,
     "This wizard will erase the current water garden. Do you want to save your changes before continuing?"},
};

} // namespace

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

std::string FormatDocumentString(int formatId, int argumentId) {
    return FormatStringText(DocumentString(formatId), DocumentStringFirstPart(argumentId).c_str());
}
