// The user texts of the document code by number (StringId, and a command's own id for its name): the
// names of the undo commands and the titles of the default property tables. The core string table is
// asked first and this table fills in what it lacks.
#pragma once

#include "platform/ResourceIds.h"

#include <string>

// The whole text of a string id; empty for an unknown id.
const char* DocumentString(int id);
// The text up to its first line break (the name of a command); the whole text when it has none.
std::string DocumentStringFirstPart(int id);
// The newline-separated part of that index (0 the first: a command's name, then its status text and its
// tool instruction); empty when the text has fewer parts.
std::string DocumentStringPart(int id, int index);
// The first text formatted with the second ("Add %s" with "Group").
std::string FormatDocumentString(int formatId, int argumentId);
