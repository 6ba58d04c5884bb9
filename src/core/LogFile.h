// The program's one text log: each line is the local time and the text, with CR LF line ends. The
// file is opened once at start-up (truncating the previous log) and stays open until the program
// ends or the crash capture closes it; texts written while it is closed are dropped.
#pragma once

#include <cstdio>

class LogFile {
public:
    static constexpr const char* DefaultName = ".\\log.txt";
    // The most bytes of one line on disk, time stamp and line end included; longer texts are cut.
    static constexpr int LineCapacity = 4096;

    // The one log of the program.
    static LogFile& Get();

    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Closes an open log, then creates the named file (the default name for null), truncating it.
    // Returns whether it opened; when it did not, logging silently does nothing.
    bool Open(const char* name = nullptr);
    void Write(const char* text);
    void Close();
    bool IsOpen() const { return file != nullptr; }

    // While set (the walkthrough runs), lines are left to the file's buffer instead of being flushed
    // one by one; clearing it flushes what is buffered.
    void SetDeferFlush(bool defer);

private:
    LogFile() = default;
    ~LogFile();

    std::FILE* file = nullptr;
    bool deferFlush = false;
};
