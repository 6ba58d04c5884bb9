// The stand-in answers that need more than a line: the file dialogs.
#include "app/document/SceneServices.h"

#include "app/document/FileDialogs.h"

bool SceneServices::ChooseSavePath(const std::string& current, std::string& path) {
    return DocumentSaveDialog(current, path);
}

bool SceneServices::ChooseOpenPath(std::string& path) {
    return OpenSampleDialog(path);
}
