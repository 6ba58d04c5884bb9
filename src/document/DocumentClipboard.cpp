// The clipboard transfer of files.
#include "document/DocumentClipboard.h"

#include "core/FileStream.h"
#include "platform/Clipboard.h"
#include "platform/FileSystem.h"
#include "platform/SafeFile.h"

#include <cstdint>
#include <vector>

bool CopyFileToClipboard(const std::string& path, std::string_view format) {
    FileStream file;
    if (!file.Open(path.c_str(), "rb")) {
        return false;
    }
    const uint32_t size = file.Size();
    std::vector<uint8_t> bytes(size);
    const uint32_t read = size > 0 ? file.Read(bytes.data(), size) : 0;
    file.Close();
    if (read != size) {
        return false;
    }
    return Platform::SetClipboardData(format, bytes);
}

bool PasteClipboardToFile(const std::string& path, std::string_view format) {
    std::vector<uint8_t> bytes;
    if (!Platform::HasClipboardData(format) || !Platform::GetClipboardData(format, bytes) || bytes.empty()) {
        return false;
    }
    if (!Platform::ReplaceFile(path, bytes.data(), bytes.size())) {
        Platform::DeleteFile(path);
        return false;
    }
    return true;
}

std::string TransferFilePath() {
    const std::string& folder = Platform::PrivateTempFolder();
    return folder.empty() ? std::string() : folder + "___$$$editcopy.tmp";
}
