// Facts about the machine and the running program: memory status, processors, the user's name, the
// operating system's version, where the executable lies and where the user's own settings live.
//
// Contract: every function answers at once from the kernel or the environment and never fails
// outright. A figure that cannot be read is 0 and a text that cannot be read is empty, so that callers
// such as the crash log print "Unknown" or 0 rather than stop. Folder paths end with a '/'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// Memory figures in bytes. "Available" physical memory is what can be handed to programs without
// swapping (page cache included), which is what a check for enough memory wants to know.
struct MemoryStatus {
    uint32_t memoryLoad = 0; // percent of physical memory in use, 0 to 100
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalSwap = 0;
    uint64_t freeSwap = 0;
    uint64_t totalAddressSpace = 0; // what this process may map: its address-space limit or the user half
    uint64_t availableAddressSpace = 0;
};

MemoryStatus GetMemoryStatus();

// The number of processors this process may run on; at least 1.
int ProcessorCount();

// The login name of the user running the program; empty when it cannot be found.
std::string UserName();

// The running executable's full path; empty when the kernel will not tell. (Its folder is
// ExecutableDirectory of the file-system helpers.)
std::string ExecutablePath();

// The per-user settings folder, $XDG_CONFIG_HOME/Tessaly/Quillmere/ (default ~/.config); empty when the
// user has no home folder. The folder is not created here; the services that write into it create it when
// they first need it.
std::string UserConfigFolder();

// The per-user data folder, $XDG_DATA_HOME/Tessaly/Quillmere/ (default ~/.local/share): what the program
// makes or the user saves for the data folder (previews made at run time, saved styles and trees) when the
// installed data cannot be written. Empty when the user has no home folder; not created here.
std::string UserDataFolder();

// The folders the desktop's shared data (its applications' desktop entries among it) lies in, the user's
// own first: $XDG_DATA_HOME (default ~/.local/share), then each of $XDG_DATA_DIRS (default
// /usr/local/share and /usr/share); absolute paths only, each with a trailing '/'.
std::vector<std::string> DesktopDataFolders();

// The per-user state folder, $XDG_STATE_HOME/Tessaly/Quillmere/ (default ~/.local/state), for files the
// program keeps of its own such as its log when the install folder cannot take it; empty without a home
// folder. Not created here.
std::string UserStateFolder();

// The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR of the user's folders), else
// ~/Documents when it exists, else the home folder; an absolute host path without a trailing '/', empty
// without a home folder.
std::string UserDocumentsFolder();
// The user's pictures and videos folders likewise (XDG_PICTURES_DIR, XDG_VIDEOS_DIR), else ~/Pictures and
// ~/Videos, whether or not they exist yet; empty without a home folder.
std::string UserPicturesFolder();
std::string UserVideosFolder();

// Makes a folder and every missing folder above it with the mode; true when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode);

} // namespace Platform
