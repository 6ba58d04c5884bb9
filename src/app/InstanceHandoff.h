// A second start of the program hands the document it was asked to open to the instance that runs
// already, and ends. Each start leaves a request of its own, a small file beside the single-instance
// lock in the user's own runtime folder, named by the time of the start and the process: several starts
// at once leave as many requests, and the running instance takes them in the order of the starts. A
// request is written whole through a new file that is renamed into place, so that the running instance
// never reads half of one, and is read by the running instance at every pass of its loop.
//
// A request carries one absolute document path and nothing else. The running instance takes only
// requests that are plain files of its own user, holding a path of one line that names a document file
// (".qmd"); it opens that path as its File > Open opens a chosen file, so a file that cannot be opened
// is reported there. Nothing in a request is ever run.
#pragma once

#include <cstdint>
#include <string>

namespace InstanceHandoff {

// Writes the request of a start made at startTime (nanoseconds since the epoch) for the document, beside
// the lock file; a relative path is taken from the current folder. False, logged, when the path is not a
// document path or the file cannot be written.
bool Send(const std::string& lockPath, int64_t startTime, const std::string& documentPath);

// Takes the request of the earliest start that is waiting: removes its file and returns true with its
// path. Requests that are refused are removed and logged with the reason, and the next is taken.
bool TakeNext(const std::string& lockPath, std::string& documentPath);

// Removes the requests written before the time (nanoseconds since the epoch) at which the instance took
// the lock: they were left for an instance that has ended. A second start writes its request only after
// it waited a second for the lock, so every request for this instance comes later.
void RemoveStale(const std::string& lockPath, int64_t before);

// The request file of a start, for tests.
std::string RequestPathFor(const std::string& lockPath, int64_t startTime, int processId);

} // namespace InstanceHandoff
