// Moving a file's bytes to and from the clipboard under one of the program's private formats.
#pragma once

#include <string>
#include <string_view>

class SceneObjectList;

// Puts the whole file on the clipboard under the format; false when the file does not read whole or
// the clipboard refuses it.
bool CopyFileToClipboard(const std::string& path, std::string_view format);
// Writes the clipboard's data of the format to the file; false, and no file left behind, when the
// clipboard holds none, the data is empty or the file cannot be written.
bool PasteClipboardToFile(const std::string& path, std::string_view format);

// The scratch file through which the scene's copy and paste pass, in the user's private folder.
std::string TransferFilePath();
// Reads a transfer file's objects into the list as a paste reads them: as text (its CR LF line ends, as
// copy writes them, read as LF), every line whole, the document's version line, then the objects of its
// "[SceneObjects]" block. Any program can write the clipboard, so a damaged text is refused whole: false,
// with the reason, and the list gains nothing.
bool ReadTransferFile(const std::string& path, SceneObjectList& list, std::string& reason);
