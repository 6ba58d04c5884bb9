// The uninstall clean-up program.
#include "tools/cleanup/Cleanup.h"

int main(int argc, char** argv) { return CleanupMain(argc, argv); }
