// The maker's web site: its address, a machine-wide setting so that a distributor can change it without
// a new build, and the checks that decide whether an address may be handed to the desktop's opener.
#pragma once

#include <string>

// The machine-wide "Website" value, or the built-in address when it is unset or empty.
std::string GetWebsiteAddress();
// Only a web address is handed to the desktop: anything else (a path, a program, an option of the
// opener) could make the shell do something the user did not ask for.
bool IsWebAddress(const std::string& address);
