# Run at every build: writes the day of the build into a small source file, and only when the day
# changed, so that the program names its build truly and a rebuild on the same day compiles nothing more.
# Honours SOURCE_DATE_EPOCH, as string(TIMESTAMP) does, for builds that must come out the same.
#   cmake -DOUT=<source file> -P BuildStamp.cmake
string(TIMESTAMP stamp "%b %d %Y")
set(content "// Made by the build: the day the program was built.\n#include \"app/BuildStamp.h\"\n\nconst char* GetBuildStamp() { return \"${stamp}\"; }\n")
set(old "")
if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUT}" "${content}")
endif()
