// The maker's web site address.
#include "core/Website.h"

#include "core/App.h"
#include "core/SettingsBackend.h"

namespace {

// Looks the address up in the settings backend on each call, keeping no copy, and judges addresses
// by their scheme prefix alone.
constexpr const char* WebsiteValue = "Website";
constexpr const char* DefaultWebsite = "https://www.tessaly.example/";

} // namespace

std::string GetWebsiteAddress() {
    std::string value;
    if (!App::Get().GetSettingsBackend().GetString(SettingsScope::Machine, MachineProgramKey, WebsiteValue, value) ||
        value.empty()) {
        value = DefaultWebsite;
    }
    return value;
}

bool IsWebAddress(const std::string& address) {
    // Searching backwards from position 0 can match only at the very start; the comparison is
    // case-sensitive.
    return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
}
