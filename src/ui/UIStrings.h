// The user interface's texts by number (StringId). The program's resource store holds them; the few that the
// panel and the small dialogs cannot do without have a built-in text for when the store lacks them.
#pragma once

#include "platform/ResourceIds.h"

#include <string>

// The text of a string id; the empty text for an id neither the store nor the table holds.
std::string UIString(int id);
