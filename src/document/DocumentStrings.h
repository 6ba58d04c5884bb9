// The user texts of the document code by number: the names of the undo commands and the titles of
// the default property tables. The core string table is asked first and this table fills in what it
// lacks.
#pragma once

#include "document/CommandIds.h"

#include <string>

namespace DocumentStringId {
constexpr int Delete = 5001;             // "Delete" (points and objects)
constexpr int DeleteObjects = 5002;      // "Delete"
constexpr int Select = 5005;             // "Select"
constexpr int SelectPoints = 5006;       // "Select"
constexpr int PropertyChange = 5004;     // "Property Change"
constexpr int InsertPoint = 5010;        // "Insert Point"
constexpr int Group = 5014;              // "Group"
constexpr int Ungroup = 5015;            // "Ungroup"
constexpr int AddFormat = 1619;          // "Add %s"
constexpr int ObjectName = 1620;         // "Object"
constexpr int EditFormat = 1621;         // "Edit %s"
constexpr int GroupName = 1622;          // "Group"
constexpr int Cut = CommandIds::Cut;     // "Cut"
constexpr int Paste = CommandIds::Paste; // "Paste"
constexpr int ProductName = 1107;        // "Tessaly Quillmere"
constexpr int MovieFiles = 1111;         // "Movie files"
constexpr int BitmapFiles = 1112;        // "Bitmap files"
constexpr int StyleFiles = 1113;         // "Style files"
constexpr int SampleGardens = 1118;      // "Sample Water Gardens"
constexpr int Untitled = 1110;           // "Untitled"
constexpr int SaveChanges = 3501;        // the question before a modified document is replaced
constexpr int SaveBeforeWizard = 3502;   // the same question before a wizard
} // namespace DocumentStringId

// The whole text of a string id; empty for an unknown id.
const char* DocumentString(int id);
// The text up to its first line break (the name of a command); the whole text when it has none.
std::string DocumentStringFirstPart(int id);
// The newline-separated part of that index (0 the first: a command's name, then its status text and its
// tool instruction); empty when the text has fewer parts.
std::string DocumentStringPart(int id, int index);
// The first text formatted with the second ("Add %s" with "Group").
std::string FormatDocumentString(int formatId, int argumentId);
