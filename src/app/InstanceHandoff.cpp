#include "app/InstanceHandoff.h"

#include "core/App.h"
#include "platform/FileSystem.h"
#include "platform/SafeFile.h"
#include "platform/TextCase.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view DocumentExtension = ".qmd";
constexpr std::string_view RequestExtension = ".open";
// Longer than any path the host accepts; a bigger request is no request of ours.
constexpr size_t MaxRequestBytes = 4096;

// Why a path cannot be handed over, or null when it can: an absolute path of one line, free of
// control characters, that names a document file.
const char* RefusalOf(std::string_view path) {
    if (path.empty() || path.front() != '/') {
        return "not an absolute path";
    }
    if (path.size() >= MaxRequestBytes) {
        return "too long";
    }
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "holds control characters";
        }
    }
    if (path.size() <= DocumentExtension.size() ||
        !Platform::EqualNoCase(path.substr(path.size() - DocumentExtension.size()), DocumentExtension)) {
        return "not a document file";
    }
    return nullptr;
}

} // namespace

namespace InstanceHandoff {

std::string RequestPathFor(const std::string& lockPath) {
    std::filesystem::path path(lockPath);
    path.replace_extension(RequestExtension);
    return path.string();
}

bool Send(const std::string& requestPath, const std::string& documentPath) {
    std::string path = documentPath;
    if (!path.empty() && path.front() != '/') {
        path = Platform::GetCurrentDirectory() + "/" + path;
    }
    if (const char* refusal = RefusalOf(path)) {
        App::Get().Log("InstanceHandoff::Send: %s is %s", documentPath.c_str(), refusal);
        return false;
    }
    const std::string text = path + "\n";
    std::string error;
    if (!Platform::ReplaceFile(requestPath, text.data(), text.size(), &error)) {
        App::Get().Log("InstanceHandoff::Send: cannot write %s: %s", requestPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool Take(const std::string& requestPath, std::string& documentPath) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::symlink_status(requestPath, code);
    if (code || status.type() == std::filesystem::file_type::not_found) {
        return false;
    }
    // Taken whatever it holds, so that a bad request is reported once and not at every pass.
    std::string text;
    bool readable = false;
    if (status.type() == std::filesystem::file_type::regular &&
        std::filesystem::file_size(requestPath, code) <= MaxRequestBytes && !code) {
        std::ifstream in(requestPath, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        readable = !in.bad();
    }
    std::filesystem::remove(requestPath, code);
    if (!readable) {
        App::Get().Log("InstanceHandoff::Take: ignored %s: not a readable request", requestPath.c_str());
        return false;
    }
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const char* refusal = RefusalOf(text);
    if (refusal == nullptr && !Platform::FileExists(text)) {
        refusal = "missing";
    }
    if (refusal != nullptr) {
        App::Get().Log("InstanceHandoff::Take: ignored a document handed over: %s", refusal);
        return false;
    }
    documentPath = std::move(text);
    return true;
}

} // namespace InstanceHandoff
