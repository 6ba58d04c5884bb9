/*
 * Finds a user text by its number, first in the loaded resources and then in a constant table
 * compiled into the program. The second step needs no file, so error messages can be shown even
 * when the resources failed to load. Texts are handed out raw: placeholders such as %s and %d are
 * still in them for the caller to fill in.
 */
#include "core/StringTable.h"

#include "platform/resource/ResourceStore.h"

#include <iterator>

namespace {

// The text points to a string literal, so it stays valid for the whole run.
struct Entry {
    int id;
    const char* text;
};

// Kept sorted by id.
constexpr Entry s_strings[] = {
    {StringId::ErrorOpening, "Error opening %s"},
    {StringId::ErrorWriting, "Error writing %s. Is disk full?"},
    {StringId::ErrorCaption, "Error"},
    {StringId::AllFiles, "All files"},
    {StringId::MovieWriteFailed, "Error writing %s. The disk may be full."},
    {StringId::NotAWaterGarden, "File %s is not a valid water garden."},
    {StringId::MovieAborted, "Movie creation aborted."},
    {StringId::CancelWizard, "Are you sure you want to cancel the wizard?"},
    {StringId::SoftwareEmulation, "Sorry, but your computer is not equipped with a compatible 3D display adapter. "
                                  "Software emulation will be used for 3D rendering."},
    {StringId::AppliedNextStart, "This change will be applied the next time the program is started."},
    {StringId::ColorModeRequired, "Sorry, but this program requires that your display be set to 16-bit or 32-bit "
                                  "color. See \"Display and graphics\" on the Settings page of the program's help "
                                  "for setting the color depth."},
    {StringId::ResolutionRequired, "Sorry, but this program requires that your screen resolution be set to 800x600 or "
                                   "higher. See \"Display and graphics\" on the Settings page of the program's help "
                                   "for setting the screen resolution."},
    {StringId::VideoCardError, "Your video card reported an error. This usually indicates the card or its driver does "
                               "not support the OpenGL 3.3 features required for 3D graphics. See \"Display and "
                               "graphics\" on the Settings page of the program's help for what you can do."},
    {StringId::MovieProgress, "Rendering frame %d of %d, press ESC to abort"},
    {StringId::LogFailed, "The program's log could not be kept: %s.\nThe program goes on without it."},
    {StringId::SettingsNotSaved, "The program's settings could not be saved in %s.\nChanges to them last only until "
                                 "the program ends."},
    {StringId::AutoSaveFailed, "The automatic save could not keep a recovery copy of your changes in %s; save the "
                               "water garden to keep them."},
    {StringId::SettingsDamaged, "The program's settings in %s are damaged and could not be read.\nThe default "
                                "settings are used until a setting is changed; the damaged file is then kept beside "
                                "the new one."},
};

} // namespace

const char* LoadString(int id) {
    // The texts of the loaded resource store come first; the table below keeps the core's own messages
    // readable when the store could not be loaded (a damaged install reports through them).
    if (const std::string* text = Platform::GetResources().GetString(id)) {
        // This pointer leads into the store's own string and holds only while that string is
        // neither changed nor destroyed. A text found empty is returned as well and does not fall
        // through to the table.
        return text->c_str();
    }
    // Binary search for the first entry whose id is not below the wanted one; last is one past the
    // range. With 18 entries the first probe is index 9. An entry out of order could be missed.
    auto first = std::begin(s_strings), last = std::end(s_strings);
    while (first < last) {
        auto middle = first + (last - first) / 2;
        if (middle->id < id) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    // The search can stop at the end or on the next higher id, so both are tested, the end first
    // because it must not be dereferenced.
    return (first != std::end(s_strings) && first->id == id) ? first->text : "";
}
