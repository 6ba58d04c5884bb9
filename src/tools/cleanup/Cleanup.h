// The uninstall clean-up: run by the uninstaller as "cleanup UNINSTALL" (the package's prerm runs it just
// before dpkg removes the package's files), it removes what the design program made inside its install
// folder and the uninstaller does not know of: the art previews (files named "preview_...") anywhere below
// data/, the folders that this leaves empty, data/ itself when it ends up empty, and the log file log.txt.
// It shows nothing and changes no setting.
//
// The previews the program made at run time for the user who runs the tool lie in the per-user data
// folder ($XDG_DATA_HOME/Tessaly/Quillmere/data/...); those go too, but only from "preview" folders, since
// that folder also holds what the user saved.
//
// The install folder comes from the machine's settings store, value "Directory" of the key
// "Software\Tessaly\Quillmere"; when dpkg works on a system below another root (DPKG_ROOT), the folder lies
// below that root. Nothing outside that folder is touched: no symbolic link inside it is followed or
// deleted, and only regular files and emptied folders are removed.
#pragma once

#include <string>

// Runs the clean-up for a command line as main receives it. Returns 0 when the command line is not exactly
// the one argument UNINSTALL (in any case) and 1 otherwise, whatever was or was not removed.
int CleanupMain(int argc, const char* const argv[]);

// Deletes the preview files in the "preview" folders below the per-user data folder's data/ (an absolute
// path), then removes the folders that this leaves empty, data/ and the per-user folder itself when empty.
void DeleteUserPreviews(const std::string& userFolder);
