// The user interface's texts.
#include "ui/UIStrings.h"

#include "core/StringTable.h"

namespace {

// Finds a text by id in the loaded string table first, then in the built-in list here; an id in
// neither gives an empty string.
struct Entry {
    int id;
    const char* text;
};

constexpr Entry s_texts[] = {
    {StringId::ProgramName, "Quillmere"},
    {StringId::MultipleTypes, "Multiple Types Selected"},
    {StringId::ViewFromViewpoint, "View from selected viewpoint:"},
    {StringId::PropertyChange, "Property Change"},
};

} // namespace

std::string UIString(int id) {
    const char* stored = LoadString(id);
    // An empty stored text counts as absent, so the built-in one is used.
    if (stored != nullptr && stored[0] != '\0') {
        return stored;
    }
    for (const Entry& entry : s_texts) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return {};
}
