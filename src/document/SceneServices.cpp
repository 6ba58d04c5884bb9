// The stand-in answers that need more than a line: the file dialogs.
#include "document/SceneServices.h"

#include "document/FileDialogs.h"

bool SceneServices::ChooseSavePath(const std::string& current, std::string& path) {
    return DocumentSaveDialog(current, path);
}

bool SceneServices::ChooseOpenPath(const std::string& current, std::string& path) {
    return DocumentOpenDialog(current, path);
}

bool SceneServices::ChooseSamplePath(std::string& path) { return OpenSampleDialog(path); }
