// A second start of the program hands the document it was asked to open to the instance that runs
// already, and ends. The request is a small file beside the single-instance lock, in the user's own
// runtime folder: written whole through a new file that is renamed into place, so that the running
// instance never reads half of one, and read by the running instance at every pass of its loop.
//
// The request carries one absolute document path and nothing else. The running instance accepts it
// only when it names an existing document file (".qmd") and then opens it as it opens any document;
// nothing in a request is ever run.
#pragma once

#include <string>

namespace InstanceHandoff {

// The request file that belongs to the lock file (same folder, the lock's name with ".open").
std::string RequestPathFor(const std::string& lockPath);

// Writes the request for the document; a relative path is taken from the current folder. False,
// logged, when the path is not a document path or the file cannot be written.
bool Send(const std::string& requestPath, const std::string& documentPath);

// Takes a waiting request: removes the file and, when it holds an acceptable document path, returns
// true with the path. A request that is refused is logged with the reason.
bool Take(const std::string& requestPath, std::string& documentPath);

} // namespace InstanceHandoff
