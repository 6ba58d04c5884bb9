// The Scene's document side: its life cycle (clear, init, new, open, save) and the document file.
#include "document/Scene.h"

#include "core/App.h"
#include "core/DirectorySource.h"
#include "core/MemoryStream.h"
#include "core/Paths.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/Timing.h"
#include "document/ClassIds.h"
#include "document/DefaultPropTables.h"
#include "document/DocumentStrings.h"
#include "document/DocumentTextSink.h"
#include "document/Tool.h"
#include "document/View.h"
#include "platform/system/SafeFile.h"
#include "render/DebugLines.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

Scene* s_scene = nullptr;

float ClockSeconds() { return static_cast<float>(TimeMs()) / 1000.0f; }

// The largest document read: the largest sample is some kilobytes and a garden of 100,000 objects
// some 30 MiB, so a larger file is no garden, and reading it whole would hold the program for long.
constexpr uint64_t MaxDocumentBytes = uint64_t(256) << 20;

// The time of day is an index into the six times; a document that names another is damaged. The
// settings block is read strictly in order later, so this only looks ahead and puts the stream back.
bool CheckSettingsBlock(Persist& reader, DataStream& stream, std::string& reason, uint32_t& failedAt) {
    const uint32_t start = stream.Tell();
    bool ok = true;
    if (reader.SeekKey("[Settings]")) {
        char line[Persist::LineCapacity];
        stream.ReadLine(line, sizeof line);
        uint32_t lineStart = stream.Tell();
        while (stream.ReadLine(line, sizeof line) > 0 && line[0] != '[') {
            if (strncasecmp(line, "TimeOfDay=", 10) != 0) {
                lineStart = stream.Tell();
                continue;
            }
            char* end = nullptr;
            const long index = std::strtol(line + 10, &end, 10);
            if (end == line + 10 || index < 0 || index >= TimeOfDayCount) {
                reason = std::string("the time of day ") + (line + 10) + " is not one of the six";
                failedAt = lineStart;
                ok = false;
            }
            break;
        }
    }
    stream.Seek(start);
    return ok;
}

// The number of the line that holds the byte at the offset, counted from 1.
size_t LineAt(std::string_view text, size_t offset) {
    return 1 + size_t(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

// Why a document was refused, as its second line for the user: the reader's reason as a sentence and,
// where the reading stopped at a known place, the line, and the object record that holds it.
std::string RefusalText(const std::string& reason, std::string_view text, uint32_t failedAt) {
    if (reason.empty()) {
        return {};
    }
    std::string sentence = reason;
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    if (failedAt != Scene::NoPlace && failedAt <= text.size()) {
        // Records begin with their class line; the last one before the place is the record it lies in.
        static constexpr std::string_view ClassKey = "\n[Class]=";
        const size_t record = text.substr(0, failedAt).rfind(ClassKey);
        if (record != std::string_view::npos) {
            const size_t nameStart = record + ClassKey.size();
            const std::string_view name = text.substr(nameStart, text.find_first_of("\r\n", nameStart) - nameStart);
            const std::string line = std::to_string(LineAt(text, record + 1));
            // Most reasons of a record name it already.
            sentence += FindNoCase(sentence.c_str(), " record ") != nullptr
                            ? " (the record begins at line " + line + ")"
                            : " (in the " + std::string(name) + " record at line " + line + ")";
        } else {
            sentence += " (line " + std::to_string(LineAt(text, failedAt)) + ")";
        }
    }
    return sentence + ".";
}

} // namespace

Scene::Scene(int32_t index, uint32_t magic) : Control(index, magic) {
    lastSaveTime = ClockSeconds();
    s_scene = this;
    SetSceneHost(this);
    clipboardFormat = std::string(DocumentString(StringId::ProductName)) + " " + FormatInt(FileVersion);
}

Scene::~Scene() {
    // A scene deleted through the App's queue goes at shutdown, when the queue deletes every control:
    // its tool, objects and effects may be gone already, and the rest go with the queue. A scene
    // destroyed at once takes what it owns with it.
    if (Magic != 0) {
        StopEffects(nullptr);
        DestroyTool();
        FlushQueues(ListenerEvents::Skip);
        objects.Clear();
    } else {
        objects.ReleaseAll();
        effects.ReleaseAll();
    }
    if (s_scene == this) {
        s_scene = nullptr;
    }
    if (GetSceneHost() == this) {
        SetSceneHost(nullptr);
    }
    if (App::Get().GetWalkthroughService() == &walkthrough) {
        App::Get().SetWalkthroughService(nullptr);
    }
    // A scene that goes in the middle of a walk leaves no log lines waiting in the buffer.
    if (realtime) {
        App::Get().SetRealtimeLogging(false);
    }
    if (GetSurfaceProbe() == &surfaceProbe) {
        SetSurfaceProbe(nullptr);
        SetDebugLineSink({});
    }
}

void Scene::InstallServices() {
    App::Get().SetWalkthroughService(&walkthrough);
    SetSurfaceProbe(&surfaceProbe);
    SetDebugLineSink([this](const Vec3& from, const Vec3& to, uint32_t colour) { AddDebugLine(from, to, colour); });
}

Scene* Scene::Get() { return s_scene; }

void Scene::SetServices(SceneServices* newServices) {
    services = newServices != nullptr ? newServices : &standInServices;
}

void Scene::Clear() {
    // The garden is replaced: its recovery copy has nothing more to keep.
    autoSave.Discard();
    DeleteActors();
    StopEffects(nullptr);
    SetToolOf(ClassIds::MoveTool);
    FlushQueues(ListenerEvents::Skip);
    objects.Clear();
    sky = nullptr;
    terrain = nullptr;
    lastSaveTime = ClockSeconds();
    ResetDefaultProps();
    if (Settings* settings = App::Get().GetSettings()) {
        settings->Load();
    }
    FlushQueues(ListenerEvents::Skip);
    App::Get().ClearUndo();
}

void Scene::Init(bool notify) {
    App::Get().Log("Scene::Init");
    services->SetWaitCursor(true);
    SetRealtime(false);
    realtimeStartFrame = 0;
    title = DocumentString(StringId::Untitled);
    path.clear();

    // The document needs its sky and its terrain; a document that brought them keeps its own.
    auto make = [&](int32_t classId) -> Object* {
        Control* control = App::Get().CreateControl(classId);
        if (control == nullptr) {
            return nullptr;
        }
        if (!control->IsObject()) {
            App::Get().DestroyControl(control);
            return nullptr;
        }
        return static_cast<Object*>(control);
    };
    if (sky == nullptr && (sky = make(ClassIds::Skybox)) != nullptr) {
        services->RegisterSky(sky);
        objects.Add(sky);
    }
    if (terrain == nullptr && (terrain = make(ClassIds::Terrain)) != nullptr) {
        services->InitDefaultTerrain(terrain);
        objects.Add(terrain);
    }
    if (View* view = View::Get(); view != nullptr && terrain != nullptr) {
        view->ResetCameras(terrain->GetBounds().GetSize());
    }

    panelRefresh = true;
    pointMode = false;
    objects.SetClassFilter({});
    SetToolOf(ClassIds::MoveTool);
    services->SetEmptyPanel();
    FlushQueues(notify ? ListenerEvents::Send : ListenerEvents::Skip);
    services->SetViewRedraw();
    services->SetWaitCursor(false);
}

void Scene::New() {
    App::Get().Log("New document");
    services->SetWaitCursor(true);
    Clear();
    Init(true);
    services->ShowPanels(true);
    services->UpdateUI();
    modified = false;
    services->SetWaitCursor(false);
}

void Scene::TakeSceneSingletons() {
    for (Object* object : objects.GetObjects()) {
        if (terrain == nullptr && object->IsKindOf(ClassIds::Terrain)) {
            terrain = object;
        } else if (sky == nullptr && object->IsKindOf(ClassIds::Skybox)) {
            sky = object;
        }
    }
}

bool Scene::ReadDocument(Persist& reader, DataStream& stream, std::vector<int32_t>& filter, std::string& reason,
                         uint32_t& failedAt) {
    const uint32_t settingsStart = stream.Tell();
    if (!CheckSettingsBlock(reader, stream, reason, failedAt)) {
        return false;
    }

    // The whole document is read before anything of the open one changes: the objects into a list of
    // their own while the scene is not installed (so that the document's own terrain and sky are not
    // taken for duplicates of the scene's), then the default tables and the view's records.
    SceneObjectList staged;
    SetSceneHost(nullptr);
    const bool loaded = staged.Load(reader, stream, &reason);
    SetSceneHost(this);
    if (!loaded) {
        failedAt = stream.Tell();
        return false;
    }
    const uint32_t afterObjects = stream.Tell();
    DefaultPropsBlock defaults;
    if (!ReadDefaultProps(reader, defaults)) {
        // Without the block the view's records follow the objects.
        stream.Seek(afterObjects);
    }
    View::Records viewRecords;
    if (!View::ReadSettings(reader, viewRecords)) {
        reason = "it ends before the view's records do";
        staged.Clear();
        return false;
    }

    Clear();
    // The settings block is optional: when it is missing, its search ran to the end of the data.
    stream.Seek(settingsStart);
    if (Settings* settings = App::Get().GetSettings()) {
        settings->Read(reader);
    }

    // Added last first, as the block's own list was: the newest of equal order goes first, so the
    // block's order stays.
    const std::vector<Object*> read = staged.ReleaseAll();
    objects.AddAll(std::vector<Object*>(read.rbegin(), read.rend()));
    // Init empties the filter; the document's hidden classes come back at the end.
    filter = staged.GetClassFilter();
    TakeSceneSingletons();
    Init(false);
    ApplyDefaultProps(defaults);
    if (View* view = View::Get()) {
        view->ApplySettings(viewRecords);
    }
    for (Object* object : std::vector<Object*>(objects.GetObjects())) {
        object->OnAdded();
        Broadcast(EventAdded, &object, sizeof object);
    }
    groundOffersQuiet = true;
    return true;
}

bool Scene::Open(const std::string& file) { return ReadFile(file, file, false); }

bool Scene::OpenRecovery(const RecoveryCopy& copy) {
    if (!ReadFile(copy.copy, copy.document, true)) {
        return false;
    }
    autoSave.Adopt(copy, changeCount);
    return true;
}

bool Scene::ReadFile(const std::string& file, const std::string& documentPath, bool recovered) {
    App::Get().Log("Opening %s", file.c_str());
    services->SetWaitCursor(true);
    if (!InstallFolder().empty()) {
        ChangeDirectory(InstallFolder());
    }
    // The whole text first, so that it is checked before a line of it is taken for a document. Only a
    // regular file is read, and never one larger than any garden.
    LoadResult loading;
    const std::unique_ptr<MemoryStream> read = LoadFileToMemory(file, false, MaxDocumentBytes, loading);
    if (read == nullptr) {
        services->SetWaitCursor(false);
        if (loading.failure == LoadFailure::TooLarge) {
            App::Get().ErrorBox(StringId::NotAWaterGarden, file.c_str(),
                                "It is larger than " + FormatByteSize(MaxDocumentBytes) +
                                    ", and no water garden is that large.");
        } else {
            App::Get().ErrorBox(StringId::ErrorOpening, file.c_str(), loading.reason);
        }
        return false;
    }
    MemoryStream& stream = *read;
    Persist reader(&stream);
    std::string reason;
    uint32_t failedAt = NoPlace;
    std::vector<int32_t> filter;
    const std::string_view text(reinterpret_cast<const char*>(stream.Data()), stream.Size());
    bool valid = Persist::CheckLines(text, reason);
    if (valid && !reader.CheckFileVersion(FileVersion)) {
        reason = "it is not a document of file version " + FormatInt(FileVersion);
        valid = false;
    }
    if (!valid || !ReadDocument(reader, stream, filter, reason, failedAt)) {
        if (!reason.empty()) {
            App::Get().Log("Scene::Open: %s: %s", file.c_str(), reason.c_str());
        }
        services->SetWaitCursor(false);
        App::Get().ErrorBox(StringId::NotAWaterGarden, file.c_str(), RefusalText(reason, text, failedAt));
        return false;
    }
    title = documentPath.empty() ? std::string(DocumentString(StringId::Untitled)) : documentPath;
    path = documentPath;
    services->ShowPanels(true);
    services->UpdateUI();
    FlushQueues(ListenerEvents::Send);
    objects.UpdateAll();
    FlushQueues(ListenerEvents::Send);
    objects.SetClassFilter(filter);
    services->InvalidateTerrain(terrain);
    if (Settings* settings = App::Get().GetSettings()) {
        settings->SetAutoDim(!objects.IsClassHidden(ClassIds::Dimension));
    }
    if (!recovered) {
        services->AddRecentFile(file);
    }
    modified = recovered;
    changeCount += recovered ? 1 : 0;
    lastSaveTime = ClockSeconds();
    services->SetWaitCursor(false);
    if (recovered) {
        services->UpdateUI();
    }
    return true;
}

void Scene::WriteDocument(Persist& writer) {
    // A group deleted (as empty, say) may have left its handle on former members; it names nothing
    // any more, and the document would keep it.
    for (Object* object : objects.GetObjects()) {
        const Handle group = object->GetGroup();
        if (group == NullHandle) {
            continue;
        }
        const Object* live = ResolveObjectHandle(group);
        if (live == nullptr || !live->IsKindOf(ClassIds::Group)) {
            object->SetGroup(NullHandle);
        }
    }
    writer.WriteFileVersion(FileVersion);
    if (Settings* settings = App::Get().GetSettings()) {
        settings->Write(writer);
    }
    objects.Save(writer);
    WriteDefaultProps(writer);
    if (View* view = View::Get()) {
        view->Save(&writer);
    }
}

std::string Scene::WriteDocumentText() {
    DocumentTextSink sink;
    Persist writer(&sink);
    WriteDocument(writer);
    return sink.GetText();
}

bool Scene::Save(const std::string& file, bool tellUser) {
    const std::string text = WriteDocumentText();
    std::string reason;
    if (!Platform::ReplaceFile(file, text.data(), text.size(), &reason)) {
        App::Get().Log("Scene::Save: %s: %s", file.c_str(), reason.c_str());
        if (tellUser) {
            App::Get().ErrorBox(StringId::ErrorWriting, file.c_str(), reason);
        }
        return false;
    }
    // The automatic save logs its own line.
    if (tellUser) {
        App::Get().Log("Saved %s", file.c_str());
    }
    modified = false;
    title = file;
    path = file;
    lastSaveTime = ClockSeconds();
    autoSave.Discard();
    services->UpdateUI();
    return true;
}

bool Scene::SaveDocument() { return path.empty() ? SaveDocumentAs() : Save(path); }

bool Scene::SaveDocumentAs() {
    std::string chosen;
    if (!services->ChooseSavePath(path, chosen) || chosen.empty()) {
        return false;
    }
    if (GetFileKind(chosen) != FileKind::Document) {
        chosen += ".qmd";
    }
    return Save(chosen);
}

bool Scene::OpenDocument(OpenFrom from) {
    if (realtime || !QuerySaveModified(StringId::SaveChanges)) {
        return false;
    }
    std::string chosen;
    const bool picked =
        from == OpenFrom::Samples ? services->ChooseSamplePath(chosen) : services->ChooseOpenPath(path, chosen);
    if (!picked || chosen.empty()) {
        return false;
    }
    return Open(chosen);
}

bool Scene::QuerySaveModified(int32_t messageId) {
    if (!modified) {
        return true;
    }
    switch (services->AskSaveChanges(messageId)) {
    case 6: // yes
        return SaveDocument();
    case 7: // no
        return true;
    default:
        return false;
    }
}

void Scene::SetModified(bool modifies) {
    panelRefresh = true;
    services->SetViewRedraw();
    if (modifies) {
        modified = true;
        ++changeCount;
    }
}
