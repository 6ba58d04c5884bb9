// Small helpers shared by the platform's system services and nothing else.
#pragma once

#include <string>
#include <sys/types.h>

namespace Platform {

// The folder part of a path up to and including its last '/'; empty when it has none.
std::string FolderOf(const std::string& path);

} // namespace Platform
