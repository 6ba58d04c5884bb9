// The screen saver held off and the wallpaper set, through the desktop's services on the session bus.
#include "platform/session/DesktopSession.h"

#include "platform/desktop/Shell.h"
#include "platform/session/DesktopBusLocal.h"
#include "platform/system/Diagnostics.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

namespace Platform {

namespace {

// HoldOffScreenSaver keeps at most one hold at a time: Hold tries the screen-saver service, then
// the portal, then SDL, and LetGo undoes whichever one s_hold records. SetDesktopWallpaper works
// differently, because the portal's reply only accepts the request and the outcome follows as a
// signal, delivered when DesktopBus::Poll runs. It therefore computes the request's path and
// starts waiting before it sends the call. ReconnectDesktopSession drops the bus connection and
// forgets the holds that depended on it.
constexpr const char* PortalName = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* ScreenSaverName = "org.freedesktop.ScreenSaver";
constexpr const char* ScreenSaverPath = "/org/freedesktop/ScreenSaver";
// The portal's inhibit flag for the session going idle: the screen saver, blanking, power saving.
constexpr uint32_t InhibitIdle = 8;

ScreenSaverHold s_hold = ScreenSaverHold::None;
// Means something only while s_hold is Desktop, just as s_holdRequest does only while it is
// Portal. Both are what LetGo needs to name the hold it ends.
uint32_t s_cookie = 0;     // the desktop service's
std::string s_holdRequest; // the portal's request, closed to let go
std::atomic<uint32_t> s_tokens{0};

// Returns the kind of hold gained and stores its cookie or request path, but leaves s_hold to the
// caller. Each of the two bus calls may wait for its full timeout, 2000 ms by default, so a silent
// desktop can delay this by about four seconds.
ScreenSaverHold Hold(const std::string& program, const std::string& reason) {
    using namespace DesktopBus;
    const Reply desktop = CallMethod({ScreenSaverName,
                                      ScreenSaverPath,
                                      ScreenSaverName,
                                      "Inhibit",
                                      {Argument::Text(program), Argument::Text(reason)}});
    if (desktop.Ok()) {
        s_cookie = desktop.number;
        return ScreenSaverHold::Desktop;
    }
    const Reply portal = CallMethod({PortalName,
                                     PortalPath,
                                     "org.freedesktop.portal.Inhibit",
                                     "Inhibit",
                                     {Argument::Text(""), Argument::Unsigned(InhibitIdle),
                                      Argument::Dictionary({{"reason", Option::Kind::Text, reason, false}})}});
    // The request path is the only handle for ending this hold, so a reply without one does not
    // count as a hold.
    if (portal.Ok() && !portal.path.empty()) {
        s_holdRequest = portal.path;
        return ScreenSaverHold::Portal;
    }
    // A session without any bus is already logged by the connection code, so only a bus whose
    // services both turned the request down is reported here.
    if (desktop.kind != Reply::Kind::NoBus) {
        Logf("HoldOffScreenSaver: the desktop holds nothing off (%s; %s)", desktop.error.c_str(), portal.error.c_str());
    }
    // SDL's screen-saver switch needs a running video system, hence the check; without it the
    // result is None and a later call may try again.
    if (IsWindowingReady()) {
        SDL_DisableScreenSaver();
        return ScreenSaverHold::Display;
    }
    return ScreenSaverHold::None;
}

// Reads s_hold to pick the service, so the caller resets s_hold only afterwards. A failed release
// is logged and the cookie and path are cleared all the same, so it is not tried again.
void LetGo() {
    using namespace DesktopBus;
    switch (s_hold) {
    case ScreenSaverHold::Desktop: {
        const Reply reply = CallMethod(
            {ScreenSaverName, ScreenSaverPath, ScreenSaverName, "UnInhibit", {Argument::Unsigned(s_cookie)}});
        if (!reply.Ok()) {
            Logf("HoldOffScreenSaver: the desktop did not let go: %s", reply.error.c_str());
        }
        break;
    }
    case ScreenSaverHold::Portal: {
        const Reply reply = CallMethod({PortalName, s_holdRequest, "org.freedesktop.portal.Request", "Close", {}});
        if (!reply.Ok()) {
            Logf("HoldOffScreenSaver: the portal did not let go: %s", reply.error.c_str());
        }
        break;
    }
    case ScreenSaverHold::Display:
        if (IsWindowingReady()) {
            ResumeDisplayScreenSaver();
        }
        break;
    case ScreenSaverHold::None:
        break;
    }
    s_cookie = 0;
    s_holdRequest.clear();
}

// The path the portal gives a request made with this token, so that its answer is waited for before
// the request is sent: the sender's unique name without its colon and with '_' for every '.'.
std::string RequestPath(const std::string& token) {
    std::string sender = DesktopBus::UniqueName();
    if (!sender.empty() && sender.front() == ':') {
        sender.erase(0, 1);
    }
    for (char& c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    return std::string(PortalPath) + "/request/" + sender + "/" + token;
}

} // namespace

// Acts only on a change: asking again while a hold exists keeps the first one with its program and
// reason, and letting go without a hold does nothing. The result is the state afterwards, so None
// after asking for a hold means that every way failed.
ScreenSaverHold HoldOffScreenSaver(bool hold, const std::string& program, const std::string& reason) {
    if (hold && s_hold == ScreenSaverHold::None) {
        s_hold = Hold(program, reason);
    } else if (!hold && s_hold != ScreenSaverHold::None) {
        LetGo();
        s_hold = ScreenSaverHold::None;
    }
    return s_hold;
}

ScreenSaverHold GetScreenSaverHold() { return s_hold; }

// The outcome goes to done, which may be empty. It can be called before this function returns, as
// for a bad path or a missing bus, or later from Poll once the user has answered.
void SetDesktopWallpaper(const std::string& picturePath, std::function<void(WallpaperResult)> done) {
    using namespace DesktopBus;
    // Captures done by value, and the handlers below capture this in turn, because they are kept
    // in the wait list after this function has returned.
    auto answer = [done](WallpaperResult result) {
        if (done) {
            done(result);
        }
    };
    if (picturePath.empty() || picturePath.front() != '/') {
        Logf("SetDesktopWallpaper: %s is no absolute path", picturePath.c_str());
        answer(WallpaperResult::Failed);
        return;
    }
    // Also makes sure the connection exists, since RequestPath builds the expected path from its
    // unique name.
    if (UniqueName().empty()) {
        answer(WallpaperResult::NoPortal);
        return;
    }
    // A new number per request keeps the paths of overlapping requests apart. The buffer fits the
    // largest one: 20 characters of prefix, up to 10 digits and the terminator make 31.
    char token[32];
    std::snprintf(token, sizeof token, "quillmere_wallpaper_%u", unsigned(s_tokens.fetch_add(1) + 1));
    const std::string expected = RequestPath(token);
    // The portal's numbers: 0 the user agreed and it is done, 1 the user cancelled, anything else failed.
    auto heard = [answer](uint32_t response) {
        answer(response == 0   ? WallpaperResult::Set
               : response == 1 ? WallpaperResult::Declined
                               : WallpaperResult::Failed);
    };
    auto gone = [answer] { answer(WallpaperResult::Failed); };
    // The handlers are passed as copies, not moved, because a second wait may need them further
    // down.
    AwaitSignal(expected, "org.freedesktop.portal.Request", "Response", heard, gone);
    const Reply reply = CallMethod({PortalName,
                                    PortalPath,
                                    "org.freedesktop.portal.Wallpaper",
                                    "SetWallpaperURI",
                                    {Argument::Text(""), Argument::Text(FileUrl(picturePath)),
                                     Argument::Dictionary({{"show-preview", Option::Kind::Flag, {}, true},
                                                           {"set-on", Option::Kind::Text, "background", false},
                                                           {"handle_token", Option::Kind::Text, token, false}})}});
    // The wait is cancelled before answering, so no later signal can report a second result for
    // this request. Only an Error reply counts as Failed; a missing bus or service becomes
    // NoPortal.
    if (!reply.Ok()) {
        Logf("SetDesktopWallpaper: the portal refused: %s", reply.error.c_str());
        CancelSignal(expected);
        answer(reply.kind == Reply::Kind::Error ? WallpaperResult::Failed : WallpaperResult::NoPortal);
        return;
    }
    // A portal older than request tokens answers on a path of its own.
    if (!reply.path.empty() && reply.path != expected) {
        CancelSignal(expected);
        AwaitSignal(reply.path, "org.freedesktop.portal.Request", "Response", heard, gone);
    }
}

// Wallpaper requests still waiting are answered with Failed while the bus is dropped. A Display
// hold stays, since it was made through SDL and not the bus. A bus hold is not taken again here:
// s_hold becomes None, so the next HoldOffScreenSaver(true, ...) asks afresh over a new
// connection.
void ReconnectDesktopSession() {
    // A hold on the bus ends with the connection that asked for it.
    DesktopBus::Disconnect();
    if (s_hold == ScreenSaverHold::Desktop || s_hold == ScreenSaverHold::Portal) {
        s_hold = ScreenSaverHold::None;
        s_cookie = 0;
        s_holdRequest.clear();
    }
}

} // namespace Platform
