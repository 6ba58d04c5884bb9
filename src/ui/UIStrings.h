// The user interface's texts by number. The program's resource store holds them; the few that the
// panel and the small dialogs cannot do without have a built-in text for when the store lacks them.
#pragma once

#include <string>

namespace UIStringId {
constexpr int ProgramName = 1108;       // "Quillmere": the caption of prompts
constexpr int MultipleTypes = 1643;     // "Multiple Types Selected"
constexpr int ViewFromViewpoint = 1821; // "View from selected viewpoint:"
constexpr int PropertyChange = 5004;    // "Property Change"
} // namespace UIStringId

// The text of a string id; the empty text for an id neither the store nor the table holds.
std::string UIString(int id);
