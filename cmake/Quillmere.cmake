# Build helpers shared by every folder: warnings, sanitizers, precompiled headers and the
# library / test / tool functions that keep each folder's CMakeLists.txt short.
include_guard(GLOBAL)

find_program(QM_CCACHE ccache)
if(QM_CCACHE)
    # Precompiled headers and ccache get along only with these sloppiness settings; the base folder
    # lets a fresh clone elsewhere hit the cache of an earlier build.
    set(QM_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        ${QM_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${QM_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QM_LAUNCHER})
endif()

set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_DEBUG "-O1 -g -fno-omit-frame-pointer")
# The shipped build is hardened as Debian builds its packages: checked string and memory calls, and the
# program's relocations resolved and made read-only before it runs.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1 -DNDEBUG -D_FORTIFY_SOURCE=2")
set(CMAKE_C_FLAGS_RELEASE "-O2 -g1 -DNDEBUG -D_FORTIFY_SOURCE=2")
add_link_options($<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)

add_compile_options(-Wall -Wextra -Wshadow)
if(QM_WERROR)
    add_compile_options(-Werror)
endif()
# The one version of the programs: platform/system/Version.h, made from the project version.
configure_file(${CMAKE_SOURCE_DIR}/src/platform/system/Version.h.in
    ${CMAKE_BINARY_DIR}/generated/platform/system/Version.h @ONLY)
# The names of the program's resources: platform/ResourceIds.h, made from the resource texts, where each
# resource the code names takes its name beside its number. A changed text configures the build again,
# and the header is rewritten only when a name or number changed.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QM_RESOURCE_TEXTS ${CMAKE_SOURCE_DIR}/content/data/resources)
file(GLOB qm_resource_texts CONFIGURE_DEPENDS ${QM_RESOURCE_TEXTS}/*.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${qm_resource_texts} ${CMAKE_SOURCE_DIR}/cmake/resource_ids.py)
execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/resource_ids.py ${QM_RESOURCE_TEXTS}
        ${CMAKE_BINARY_DIR}/generated/platform/ResourceIds.h
    RESULT_VARIABLE qm_resource_ids_result OUTPUT_VARIABLE qm_resource_ids_output ERROR_VARIABLE qm_resource_ids_output)
if(NOT qm_resource_ids_result EQUAL 0)
    message(FATAL_ERROR "${qm_resource_ids_output}")
endif()
include_directories(${CMAKE_BINARY_DIR}/generated)

if(QM_SANITIZE)
    # GCC's undefined group leaves out float-to-integer conversions that overflow (a nan or inf from a file
    # turned into a grid index), so they are asked for by name.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(QM_TSAN)
    # ThreadSanitizer for the code that runs on the worker pool: the software device and the pool itself.
    if(QM_SANITIZE)
        message(FATAL_ERROR "QM_TSAN and QM_SANITIZE cannot be combined")
    endif()
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
endif()
if(QM_FUZZ)
    # Undefined behaviour ends a run as a crash does, so that the fuzzer keeps the input. Code whose branches
    # follow the size of a picture or a grid rather than what an input says is left out of the coverage
    # (fuzz/coverage-ignore.txt): its checks per pixel would cost most of each run and guide nothing. Neither
    # ninja nor ccache reads that list, so its digest stands on every command line: a change rebuilds all.
    set(QM_COVERAGE_IGNORE ${CMAKE_SOURCE_DIR}/fuzz/coverage-ignore.txt)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QM_COVERAGE_IGNORE})
    file(MD5 ${QM_COVERAGE_IGNORE} QM_COVERAGE_IGNORE_DIGEST)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fsanitize-coverage-ignorelist=${QM_COVERAGE_IGNORE})
    add_compile_definitions(QM_COVERAGE_IGNORE_DIGEST=${QM_COVERAGE_IGNORE_DIGEST})
    add_link_options(-fsanitize=address,undefined)
endif()

# Where the runnable tree is installed below the prefix (packaging/CMakeLists.txt lays out the rest): the
# programs in one folder, the data, help pages and sample gardens they share with every architecture in
# another, which the programs find from their own (FileSystem.h, SharedDataDirectory).
set(QM_INSTALL_FOLDER lib/quillmere)
set(QM_SHARE_FOLDER share/quillmere)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(QM_STD_PCH <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <string_view>
    <unordered_map> <utility> <vector>)

# SDL's compile flags define _REENTRANT in every file that builds on the platform layer. The C library's
# headers test it, and a precompiled header serves only files compiled with the macros it was made with,
# so every file gets it and one precompiled header holds for the whole build.
add_compile_definitions(_REENTRANT)

# The precompiled standard library, made once per build by qm_pch and reused by every library and
# program (REUSE_FROM) rather than made again for each; the test programs reuse qm_test_pch, the same
# with GoogleTest (tests/CMakeLists.txt). Every target of a build is compiled with the build type's
# options, as a reused header needs; GCC warns of one it cannot use (-Winvalid-pch).
set(QM_PCH_SOURCE ${CMAKE_BINARY_DIR}/pch/Empty.cpp)
file(CONFIGURE OUTPUT ${QM_PCH_SOURCE} CONTENT "// Nothing: its target only makes a precompiled header.\n")
add_library(qm_pch OBJECT ${QM_PCH_SOURCE})
target_precompile_headers(qm_pch PRIVATE ${QM_STD_PCH})

# qm_library(NAME [LIBS lib...]): a static library of every .cpp in the calling folder.
function(qm_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_precompile_headers(${name} REUSE_FROM qm_pch)
    set_property(GLOBAL APPEND PROPERTY QM_LIBRARIES ${name})
endfunction()

# qm_program(NAME SOURCES src... [LIBS lib...]): one of the shipped programs, in the build root and in the
# installed tree.
function(qm_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    install(TARGETS ${name} RUNTIME DESTINATION ${QM_INSTALL_FOLDER})
endfunction()

# qm_test(NAME [LIBS lib...]): one GoogleTest executable of every .cpp in the calling test folder,
# registered with CTest under the label NAME. Tests find their fixtures, the built data folder and the
# build tree through tests/support/TestPaths.h, and write only under a ScratchFolder.
function(qm_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(target ${name}_tests)
    # The program's folders (tests/support/TestPaths.h) in a source of its own: the other files then
    # compile the same wherever the tree and the build lie, and ccache serves them across checkouts.
    set(paths ${CMAKE_CURRENT_BINARY_DIR}/TestPaths.cpp)
    file(CONFIGURE OUTPUT ${paths} CONTENT [[
#include "support/TestPaths.h"

const char* const TestPaths::SourceFolder = "${CMAKE_CURRENT_SOURCE_DIR}";
const char* const TestPaths::DataFolder = "${QM_DATA_DIR}";
const char* const TestPaths::BuildFolder = "${CMAKE_BINARY_DIR}";
]])
    add_executable(${target} ${sources} ${paths})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    # The programs above the document run each test inside the guard of the process-wide state
    # (tests/support/ProcessState.h), whose main stands in for GoogleTest's.
    if(qm_test_main IN_LIST ARG_LIBS)
        set(test_main)
    else()
        set(test_main GTest::gtest_main)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest ${test_main} GTest::gmock Threads::Threads)
    target_precompile_headers(${target} REUSE_FROM qm_test_pch)
    if(TARGET content)
        add_dependencies(${target} content)
    endif()
    # Each program runs from an empty folder of its own, with its settings store, runtime folder and
    # temporary folder in a fresh folder under the system's temporary folder, and fails when it leaves
    # anything where it ran (tests/support/run-test.sh).
    set(work ${CMAKE_BINARY_DIR}/tests/work/${name})
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-test.sh ${work} $<TARGET_FILE:${target}>
        --gtest_color=no)
    # Headless services.
    set_tests_properties(${name} PROPERTIES LABELS ${name} TIMEOUT 900 ENVIRONMENT
        "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;LIBGL_ALWAYS_SOFTWARE=1")
endfunction()
