// Entry point of the design program.
#include <cstdio>

#include "platform/Version.h"

int main(int, char**) {
    std::printf("Quillmere %s\n", Platform::ProgramVersion());
    return 0;
}
