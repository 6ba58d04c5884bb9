// The Scene's running effects and the walkthrough's start and stop.
#include "document/Scene.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/ClassIds.h"
#include "document/Effect.h"
#include "document/Tool.h"
#include "platform/system/FileSystem.h"

void Scene::AddEffect(Effect* effect, Control* owner) {
    if (effect == nullptr) {
        return;
    }
    effect->SetOwner(HandleOf(owner));
    effects.Add(effect);
}

Effect* Scene::StartEffect(const char* name, const Vec3& position, const Vec3& direction, Control* owner) {
    Effect* effect = services->CreateEffect(name, position, direction);
    AddEffect(effect, owner);
    return effect;
}

void Scene::StopEffects(Control* owner) {
    if (owner == nullptr) {
        effects.DeleteAll();
    } else {
        effects.DeleteOwnedBy(owner->GetHandle());
    }
}

void Scene::RemoveEffect(Effect* effect) { effects.Remove(effect); }

void Scene::DeleteActors() {
    FlushQueues(ListenerEvents::Send);
    for (Object* object : objects.GetObjects()) {
        if (object->IsKindOf(ClassIds::Actor)) {
            DeleteObject(object, false);
        }
    }
    FlushQueues(ListenerEvents::Send);
}

void Scene::SetRealtime(bool running) {
    realtime = running;
    // The walk's frames do not wait for the disk: its log lines stay in the log's buffer until the walk
    // ends (or the buffer fills), and from then on every line is on disk as it is written.
    App::Get().SetRealtimeLogging(running);
}

void Scene::LeaveWalkthroughState() {
    // What the walkthrough made goes, and the objects drop their lighting and rebuild for editing.
    SetRealtime(false);
    realtimeStartFrame = 0;
    DeleteActors();
    perchList.reset();
    StopEffects(nullptr);
    objects.MarkAllForRebuild();
    objects.ClearLightingAll();
}

bool Scene::StartRealtime() {
    if (realtime) {
        return false;
    }
    services->SetWaitCursor(true);
    // The screen saver stays away from the start on, through the lighting the user waits for; the
    // walkthrough's tool holds it from when it is made until the walk ends.
    services->HoldScreenSaver();
    Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->rtCameraEnabled) {
        objects.ShowClass(ClassIds::RealtimeCamera);
    }
    // Chains of dependent objects settle over a few passes.
    for (int pass = 0; pass < 4; ++pass) {
        objects.UpdateAll();
        objects.ClearFrameChanges();
    }
    services->SetViewRedraw();
    services->RenderIfDirty();
    services->SetMasterVolume(0);

    App::Get().Log("*** Starting Realtime ***");
    SetRealtime(true);
    realtimeStartFrame = services->GetFrameCounter();
    services->SaveWindowPlacement();
    perchList = std::make_unique<PerchList>();
    objects.RebuildAllNow();
    objects.RefreshAllModels();
    services->CreateWildlife();

    bool cancelled = false;
    if (settings != nullptr && settings->shadowQuality != 0 && !services->BuildLightmaps()) {
        cancelled = true;
        LeaveWalkthroughState();
    }
    if (!cancelled) {
        SetToolOf(ClassIds::RealtimeTool);
        if (settings == nullptr || settings->fullScreenAllowed) {
            services->SetFullscreen(true);
        } else {
            services->ShowPanels(false);
        }
    }
    FlushQueues(ListenerEvents::Send);
    if (cancelled) {
        SetRealtime(false);
        App::Get().Log("*** Realtime Canceled ***");
        realtimeStartFrame = 0;
        services->SetViewRedraw();
    }
    services->SetMasterVolume(settings != nullptr ? settings->soundVolume : 100);
    services->SetWaitCursor(false);
    services->ReleaseScreenSaver();
    return realtime;
}

void Scene::StopRealtime() {
    if (!realtime) {
        return;
    }
    services->SetMasterVolume(0);
    App::Get().Log("*** Stopping Realtime ***");
    LeaveWalkthroughState();
    Settings* settings = App::Get().GetSettings();
    if (settings == nullptr || settings->fullScreenAllowed) {
        services->SetFullscreen(false);
    } else {
        services->ShowPanels(true);
    }
    SetToolOf(ClassIds::MoveTool);
    services->RestoreWindowPlacement();
    services->SetMasterVolume(settings != nullptr ? settings->soundVolume : 100);
}

void Scene::AbortMovie() {
    if (realtime && movieRecorder != nullptr) {
        movieRecorder->SetUserStopped();
    }
}

void Scene::CheckMovieFinished() {
    if (movieRecorder != nullptr && realtime && !services->IsDeviceLost() && !movieRecorder->WriteFrame()) {
        StopRealtime();
    }
}

void Scene::FinishMovie() {
    services->HoldScreenSaver();
    // The editor's view is drawn again first: the message or the movie's window would otherwise stand
    // over the movie's last frame until it closed.
    services->SetViewRedraw();
    services->RenderIfDirty();
    const bool stopped = movieRecorder->IsUserStopped();
    const bool ok = movieRecorder->IsOk();
    const std::string fileName = movieRecorder->GetFileName();
    movieRecorder->Close();
    movieRecorder.reset();
    if (!stopped && ok) {
        services->ShowMovieDone(fileName);
    } else {
        if (stopped) {
            App::Get().ShowPrompt(StringId::MovieAborted, nullptr, PromptFlags::Ok | PromptFlags::IconWarning);
        } else {
            App::Get().ShowPrompt(StringId::MovieWriteFailed, fileName.c_str(),
                                  PromptFlags::Ok | PromptFlags::IconError);
        }
        Platform::DeleteFile(fileName);
    }
    services->ReleaseScreenSaver();
}
