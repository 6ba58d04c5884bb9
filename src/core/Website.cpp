// The maker's web site address.
#include "core/Website.h"

#include "core/App.h"
#include "core/SettingsBackend.h"

#include <cctype>

namespace {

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
    return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
}

bool IsPlaceholderAddress(const std::string& address) {
    const size_t start = address.find("://");
    std::string host = address.substr(start == std::string::npos ? 0 : start + 3);
    host = host.substr(0, host.find_first_of("/:?#"));
    for (char& c : host) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* reserved : {".example", ".invalid", ".test", "example.com", "example.org", "example.net"}) {
        const std::string suffix = reserved;
        if (host.size() >= suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}
