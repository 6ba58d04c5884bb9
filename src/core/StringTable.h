// The program's user texts by number (StringId, platform/ResourceIds.h), from the program's resource
// store; a small built-in table of the core services' own messages stands in for texts that the store
// does not hold.
#pragma once

#include "platform/ResourceIds.h"

// The text of a string id; the empty text for an id the table does not hold.
const char* LoadString(int id);
