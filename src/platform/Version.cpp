/*
 * Returns the QM_VERSION macro, which must expand to a C string.
 */
#include "platform/Version.h"

namespace Platform {

const char* ProgramVersion() { return QM_VERSION; }

} // namespace Platform
