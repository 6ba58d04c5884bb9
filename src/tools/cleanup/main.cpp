// The uninstall clean-up program.
#include "platform/system/VersionInfo.h"
#include "tools/cleanup/Cleanup.h"

QM_VERSION_NOTE("Quillmere clean-up", 0);

int main(int argc, char** argv) { return CleanupMain(argc, argv); }
