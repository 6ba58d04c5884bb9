// Small helpers shared by the platform's system services and nothing else.
#pragma once

#include <string>
#include <sys/types.h>

namespace Platform {

// Creates the folder and every missing parent with the given mode; true when the folder exists after.
bool MakeFolders(const std::string& path, mode_t mode);

// The folder part of a path up to and including its last '/'; empty when it has none.
std::string FolderOf(const std::string& path);

} // namespace Platform
