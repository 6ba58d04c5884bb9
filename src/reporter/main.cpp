// The crash reporter program.
#include "platform/ResourceIds.h"
#include "platform/system/VersionInfo.h"
#include "reporter/ReportApp.h"

QM_VERSION_NOTE("Snagwell", IconId::Reporter);

// ReportMain does the work, and its result becomes the exit status.
int main(int argc, char** argv) { return ReportMain(argc, argv); }
