// The program's file dialogs: opening a sample garden, saving a garden, a style file, a screen shot and
// a model. Each shows the standard open or save dialog with a filter for its kind of file and "All
// files", owned by the given window (the active window when none is given). On OK the path is the
// chosen file and the result true; on Cancel the path is emptied and the result false. Afterwards the
// current folder is the install folder again, whatever the dialog did.
#pragma once

#include "platform/Forward.h"
#include "platform/widgets/FileDialog.h"

#include <string>

// The dialog's options for a kind of file: its name, its extension (".qmd") and, for the open dialog,
// whether the file must exist. Saving asks before replacing a file and needs an existing folder.
Platform::FileDialogOptions MakeFileDialogOptions(Platform::FileDialogKind kind, const std::string& kindName,
                                                  const std::string& extension, const std::string& initialFolder);

// Where the dialogs of the screen shots and movies the program writes for the user start at first: in
// folders of their own below the install folder, as a build tree has them; or among the user's own files,
// as an installed program, whose folders are the system's, has them: the screen shots in "Screen Shots" of
// the user's pictures folder and the movies in the user's videos folder. Start-up sets it; setting it
// forgets the folders the dialogs remembered.
enum class DialogFolderPlace { InstallFolder, UserFolders };
void SetDialogFolderPlace(DialogFolderPlace place);

// Opens a garden from the sample gardens' folder below the install folder.
bool OpenSampleDialog(std::string& path, Platform::Window* parent = nullptr);
// Opens and saves gardens. Both start in the folder of the current document's path; for a new
// document, in the folder of the last document opened or saved with them, at first in the user's
// documents folder. Saving offers the document's file name.
bool DocumentOpenDialog(const std::string& current, std::string& path, Platform::Window* parent = nullptr);
bool DocumentSaveDialog(const std::string& current, std::string& path, Platform::Window* parent = nullptr);
// The folder the document dialogs start in for a document with that path.
std::string DocumentDialogFolder(const std::string& current);
bool StyleFileDialog(std::string& path, Platform::Window* parent, const std::string& initialFolder);
// Screen shots and models start in the folder of the previous choice, at first a folder of their own
// (made when missing): the screen shots' by the place above; the tree models' folder among the user's
// own data for models (below the install folder when there is no such folder).
bool ScreenshotDialog(std::string& path, Platform::Window* parent = nullptr);
// Chooses a screen shot to open, from the same remembered folder.
bool ScreenshotOpenDialog(std::string& path, Platform::Window* parent = nullptr);
bool ModelFileDialog(std::string& path, Platform::Window* parent = nullptr);
// Chooses the file a movie is saved as; it starts in a folder of its own like the screen shots, by the
// place above.
bool MovieFileDialog(std::string& path, Platform::Window* parent = nullptr);
