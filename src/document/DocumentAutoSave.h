// The automatic save. While it is on in the settings, a garden with changes is written every so many
// minutes, counted from the last time it was saved, opened or made new, to a recovery copy in the
// per-user state folder, never over its own file: the garden's file changes only when the user saves it,
// so that "No" to the question about saving changes still leaves the file as it was. The copy is written
// as a save is, through a new file that replaces the old one only once it is complete, and it is named
// after the garden ("Untitled.qmd" for one never saved); a small file beside it names the garden's own
// file. The copy goes when the garden is saved, replaced by another or closed with the program; one found
// at start-up was left by a run that did not end so, and start-up offers to open it. A copy that cannot
// be written is logged, told to the user once (until a copy is written again) and tried again one
// interval later. Nothing is written during the walkthrough, and nothing is ever asked.
#pragma once

#include "core/Forward.h"
#include "document/Forward.h"

#include <cstdint>
#include <functional>
#include <string>

// A recovery copy in the recovery folder.
struct RecoveryCopy {
    std::string copy;     // the copy's host path
    std::string document; // the garden's own file; empty for a garden that was never saved
    int64_t time = 0;     // when the copy was written, in nanoseconds since the epoch
};

class DocumentAutoSave {
public:
    // Seconds of the program's frame time.
    using Clock = std::function<double()>;

    DocumentAutoSave();
    void SetClock(Clock clock);

    // Once a frame; true when the recovery copy was written just now.
    bool Update(Scene& scene, const Settings& settings);
    // The garden was saved, replaced or closed: the copy of this run goes.
    void Discard();
    // A copy of an earlier run was opened as the garden, holding its changes up to the change count
    // given: it is this run's copy from now on.
    void Adopt(const RecoveryCopy& copy, uint32_t changes);
    // The copy this run wrote or adopted; empty when there is none.
    const std::string& GetCopyPath() const { return written; }

    // The folder of the recovery copies, "recovery/" in the per-user state folder; empty when the user
    // has none.
    static std::string GetFolder();
    // The newest copy in the folder; false when there is none.
    static bool FindCopy(RecoveryCopy& found);
    // Removes a copy and the file beside it that names its garden.
    static void RemoveCopy(const std::string& copy);

private:
    bool Write(Scene& scene, std::string& reason);

    Clock clock;
    bool started = false;
    double intervalStart = 0;
    // The scene's own save time and path as last seen: when either changes, the garden was saved,
    // opened or made new, and the interval starts again.
    float seenSaveTime = 0;
    std::string seenPath;
    // The copy written (or adopted), and the scene's change count it holds.
    std::string written;
    uint32_t writtenChanges = 0;
    // A failure was told to the user; the next one is only logged, until a copy is written again.
    bool failureTold = false;
};
