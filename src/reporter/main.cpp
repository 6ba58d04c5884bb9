// The crash reporter program.
#include "platform/VersionInfo.h"
#include "reporter/ReportApp.h"

QM_VERSION_NOTE("Snagwell", 128);

int main(int argc, char** argv) { return ReportMain(argc, argv); }
