// Running an outside program from a test through the shell and reading what it printed, for the tools a
// test checks its results with (lldb, Python's zipfile) and for the programs of the build.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

// What the command printed on stdout; its exit code goes to exitCode when given (-1 when it did not exit).
inline std::string CommandOutput(const std::string& command, int* exitCode = nullptr) {
    std::string output;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        status = pclose(pipe);
    }
    if (exitCode) {
        *exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return output;
}

// What Python's zipfile says of a ZIP archive: the first entry whose CRC fails (None when all hold), the
// entry names and each entry's compression (8 is deflate), on one line.
inline std::string CheckZipArchive(const std::string& archive) {
    return CommandOutput("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                         "print(z.testzip(), z.namelist(), [i.compress_type for i in z.infolist()])\" '" +
                         archive + "' 2>&1");
}
