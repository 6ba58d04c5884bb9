// The program's version, as the build gives it.
#pragma once

namespace Platform {

const char* ProgramVersion();

}
