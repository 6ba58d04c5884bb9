// The clipboard transfer of files.
#include "document/DocumentClipboard.h"

#include "core/DirectorySource.h"
#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/Scene.h"
#include "document/SceneObjectList.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SafeFile.h"
#include "platform/window/Clipboard.h"

#include <cstdint>
#include <memory>
#include <vector>

bool CopyFileToClipboard(const std::string& path, std::string_view format) {
    FileStream file;
    if (!file.Open(path.c_str(), "rb")) {
        return false;
    }
    const uint32_t size = file.Size();
    std::vector<uint8_t> bytes(size);
    // An empty file skips the read, and since both counts are then 0 it passes the check below and
    // goes to the clipboard as zero bytes.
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
    // When the write fails, whatever stands at the path is removed, even a file that was there
    // before the call.
    if (!Platform::ReplaceFile(path, bytes.data(), bytes.size())) {
        Platform::DeleteFile(path);
        return false;
    }
    return true;
}

std::string TransferFilePath() {
    const std::string& folder = Platform::PrivateTempFolder();
    // Without a private folder the path stays empty; the bare name alone would point into the
    // current folder.
    return folder.empty() ? std::string() : folder + "___$$$editcopy.tmp";
}

bool ReadTransferFile(const std::string& path, SceneObjectList& list, std::string& reason) {
    const std::unique_ptr<MemoryStream> stream = LoadFileToMemory(path, false);
    if (stream == nullptr) {
        reason = "it cannot be read";
        return false;
    }
    Persist reader(stream.get());
    // The view borrows the stream's own memory, so the stream must outlive it. The line check
    // works on that memory and not through the reader, which leaves the version line still to be
    // read.
    const std::string_view text(reinterpret_cast<const char*>(stream->Data()), stream->Size());
    if (!Persist::CheckLines(text, reason)) {
        return false;
    }
    if (!reader.CheckFileVersion(Scene::FileVersion)) {
        reason = "it is not of the document's version";
        return false;
    }
    // Loading comes last, so a text that fails either check above never touches the list.
    return list.Load(reader, *stream, &reason);
}
