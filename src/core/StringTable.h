// The program's user texts by number, from the program's resource store; a small built-in table of the
// core services' own messages stands in for texts that the store does not hold.
#pragma once

namespace StringId {
constexpr int ErrorOpening = 1100;       // "Error opening %s"
constexpr int ErrorWriting = 1101;       // "Error writing %s. Is disk full?"
constexpr int ErrorCaption = 1103;       // "Error"
constexpr int AllFiles = 1105;           // "All files"
constexpr int NotAWaterGarden = 3504;    // "File %s is not a valid water garden."
constexpr int MovieWriteFailed = 3503;   // "Error writing %s. The disk may be full."
constexpr int MovieAborted = 3505;       // "Movie creation aborted."
constexpr int MovieNeedsCamera = 3500;   // "Movies require a realtime camera ... create one now?"
constexpr int MovieProgress = 3601;      // "Rendering frame %d of %d, press ESC to abort"
constexpr int CancelWizard = 3512;       // "Are you sure you want to cancel the wizard?"
constexpr int SoftwareEmulation = 3513;  // no compatible 3D adapter: software rendering is used
constexpr int AppliedNextStart = 3514;   // "This change will be applied the next time the program is started."
constexpr int ColorModeRequired = 3515;  // the display is not in 16- or 32-bit colour
constexpr int ResolutionRequired = 3517; // the desktop is smaller than 800 x 600
constexpr int VideoCardError = 3519;     // a video card call failed
constexpr int LogFailed = 4433;          // the log could not be opened or written
constexpr int SettingsNotSaved = 4434;   // a setting could not be written to the settings store
constexpr int AutoSaveFailed = 4441;     // the automatic save could not write its recovery copy
constexpr int SettingsDamaged = 4445;    // the settings store could not be read
} // namespace StringId

// The text of a string id; the empty text for an id the table does not hold.
const char* LoadString(int id);
