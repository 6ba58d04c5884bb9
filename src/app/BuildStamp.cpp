/*
 * Hands out the text of the QM_BUILD_STAMP macro through a function.
 */
#include "app/BuildStamp.h"

#include "BuildStampValue.h"

const char* GetBuildStamp() { return QM_BUILD_STAMP; }
