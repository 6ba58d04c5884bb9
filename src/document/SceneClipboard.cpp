// The Scene's copy, cut and paste. The clipboard carries a document that holds only the version line
// and a "[SceneObjects]" block of the copied objects, with CR LF line ends.
#include "document/Scene.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/StringTable.h"
#include "document/CommandIds.h"
#include "document/DocumentClipboard.h"
#include "document/DocumentStrings.h"
#include "document/DocumentTextSink.h"
#include "document/ObjectCommands.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SafeFile.h"
#include "platform/window/Clipboard.h"

#include <memory>

namespace {

// Pasted objects lie two feet off the copied ones in x and z.
const Vec3 s_pasteOffset(24, 0, 24);

} // namespace

bool Scene::Copy() {
    if (pointMode) {
        return false;
    }
    std::vector<Object*> selected;
    GetSelection(selected, false);
    if (selected.empty()) {
        return false;
    }
    const std::string transfer = TransferFilePath();
    if (transfer.empty()) {
        return false;
    }
    // The objects fixed to the selected ones travel with them; those are not asked in turn.
    const size_t asked = selected.size();
    for (size_t i = 0; i < asked; ++i) {
        selected[i]->CollectAttached(selected, -1);
    }
    SceneObjectList copied;
    for (Object* object : selected) {
        if (copied.Find(object) == -1) {
            copied.Add(object);
        }
    }
    DocumentTextSink sink;
    Persist writer(&sink);
    writer.WriteFileVersion(FileVersion);
    copied.Save(writer);
    copied.ReleaseAll();

    const std::string& text = sink.GetText();
    bool copiedOk = Platform::ReplaceFile(transfer, text.data(), text.size());
    copiedOk = copiedOk && CopyFileToClipboard(transfer, clipboardFormat);
    Platform::DeleteFile(transfer);
    services->UpdateUI();
    return copiedOk;
}

void Scene::Cut() {
    if (!Copy()) {
        return;
    }
    std::vector<Object*> selected;
    GetSelection(selected, false);
    if (!selected.empty()) {
        App::Get().PushCommand(std::make_unique<RemoveObjectsCommand>(selected, CommandIds::Cut));
    }
}

void Scene::Paste() {
    if (pointMode) {
        return;
    }
    const std::string transfer = TransferFilePath();
    if (transfer.empty() || !PasteClipboardToFile(transfer, clipboardFormat)) {
        return;
    }
    SceneObjectList pasted;
    std::string reason;
    const bool read = ReadTransferFile(transfer, pasted, reason);
    if (!reason.empty()) {
        App::Get().Log("Scene::Paste: %s", reason.c_str());
    }
    Platform::DeleteFile(transfer);
    if (!read) {
        App::Get().ErrorBox(StringId::NotAWaterGarden, transfer.c_str());
        return;
    }
    pasted.MoveObjects(s_pasteOffset);
    const std::vector<Object*> added = pasted.ReleaseAll();
    if (added.empty()) {
        return;
    }
    std::vector<Object*> previous;
    GetSelection(previous, true);
    App::Get().PushCommand(std::make_unique<AddObjectsCommand>(previous, added));
}

bool Scene::CanPaste() const { return Platform::HasClipboardData(clipboardFormat); }
