// Moving a file's bytes to and from the clipboard under one of the program's private formats.
#pragma once

#include <string>
#include <string_view>

// Puts the whole file on the clipboard under the format; false when the file does not read whole or
// the clipboard refuses it.
bool CopyFileToClipboard(const std::string& path, std::string_view format);
// Writes the clipboard's data of the format to the file; false, and no file left behind, when the
// clipboard holds none, the data is empty or the file cannot be written.
bool PasteClipboardToFile(const std::string& path, std::string_view format);

// The scratch file through which the scene's copy and paste pass, in the user's private folder.
std::string TransferFilePath();
