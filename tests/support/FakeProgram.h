// A stand-in for an outside program: a script, put in a folder at the front of PATH, that records its
// process id and the arguments it was given (each followed by a zero byte) in files, writes a chosen text
// on its output and its error output, and ends with a chosen exit code. Script and files live in a
// scratch folder of its own.
#pragma once

#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FakeProgram {
public:
    // What the program writes on its standard output and on its standard error, when anything.
    struct Output {
        std::string standard;
        std::string error;
    };

    FakeProgram(const std::string& name, int exitCode = 0, const Output& output = {}) {
        folder = scratch.Path();
        path = (folder / name).string();
        record = (folder / (name + ".args")).string();
        std::filesystem::remove(record);
        std::ofstream script(path);
        script << "#!/bin/sh\necho $$ > '" << record << ".pid'\n";
        if (!output.standard.empty()) {
            script << "printf '%s' " << Quoted(output.standard) << "\n";
        }
        if (!output.error.empty()) {
            script << "printf '%s' " << Quoted(output.error) << " >&2\n";
        }
        // Written to a temporary name first, so that a reader never sees half a record.
        script << "printf '%s\\0' \"$@\" > '" << record << ".tmp' && mv '" << record << ".tmp' '" << record
               << "'\nexit " << exitCode << "\n";
        script.close();
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        const char* oldPath = std::getenv("PATH");
        savedPath = oldPath ? oldPath : "";
        setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
    }
    ~FakeProgram() { setenv("PATH", savedPath.c_str(), 1); }

    bool WasRun() const { return std::filesystem::exists(record); }

    // The recorded arguments, after waiting up to ten seconds for a program that runs on its own.
    std::vector<std::string> Arguments() const {
        WaitForRun();
        std::vector<std::string> arguments;
        std::string text = ReadWholeFile(record);
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\0', start);
            arguments.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

    // The process id of the run (the script's own), after waiting for it as Arguments does; 0 when it
    // did not run.
    pid_t Process() const {
        WaitForRun();
        return pid_t(std::atoi(ReadWholeFile(record + ".pid").c_str()));
    }

    std::string path;

private:
    // A text as one word of the shell.
    static std::string Quoted(const std::string& text) {
        std::string quoted = "'";
        for (const char c : text) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }
    void WaitForRun() const {
        for (int i = 0; i < 1000 && !WasRun(); ++i) {
            usleep(10000);
        }
    }

    ScratchFolder scratch;
    std::filesystem::path folder;
    std::string record;
    std::string savedPath;
};

} // namespace
