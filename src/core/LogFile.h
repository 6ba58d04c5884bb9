// The program's one text log: each line is the local time and the text, with CR LF line ends and the
// paths in it written with the host's separator, '/', where the program writes its own with '\'. The
// file is opened once at start-up (truncating the previous log) and stays open until the program
// ends or the crash capture closes it; texts written while it is closed are dropped.
//
// The log is "log.txt" in the install folder. Where the program cannot write there, and always for an
// installed program (whose folders are the system's, whoever runs it), it goes to the user's state folder
// instead, where the crash capture puts its files too. Neither is opened through a link, so
// the log never writes over a file it was pointed to. A log that cannot be opened or written to says so
// once: on the terminal at once, and to whoever takes the failure (the program shows it to the user).
//
// The log keeps its own descriptor and buffer rather than a stdio stream, so that the crash capture can
// write what is buffered and a last line from its signal handler (WriteLastWords).
#pragma once

#include <cstddef>
#include <string>

class LogFile {
public:
    static constexpr const char* DefaultName = ".\\log.txt";
    // The most bytes of one line on disk, time stamp and line end included; longer texts are cut.
    static constexpr int LineCapacity = 4096;

    // The one log of the program.
    static LogFile& Get();

    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Where the default log goes: log.txt in the install folder (the current folder), or in the user's
    // state folder when the install folder does not take it; or in the state folder alone.
    enum class Place { InstallFolder, StateFolder };

    // Closes an open log, then creates the named file (the default log for null, in its place), truncating
    // it. Returns whether it opened; when it did not, logging does nothing and the failure waits to be
    // taken.
    bool Open(const char* name = nullptr, Place place = Place::InstallFolder);
    void Write(const char* text);
    void Close();
    bool IsOpen() const { return fd >= 0; }
    // The host path of the open log; empty while it is closed.
    const std::string& GetPath() const { return path; }

    // While set (the walkthrough runs), lines are left to the log's buffer instead of being written one
    // by one (a full buffer is written out); clearing it writes what is buffered.
    void SetDeferFlush(bool defer);

    // The crash capture's last words for the log: what is buffered, then "Fatal error. Calling crash
    // dump", then the log is closed, so that the crash reporter can take the file. Async-signal-safe:
    // only write(2) and close(2) on the log's own descriptor and buffer. Does nothing while the log is
    // closed.
    static void WriteLastWords();

    // The first failure since the log was opened (it could not be opened, or a write or a flush failed),
    // given once: true with its description, false when there is none or it was taken already.
    bool TakeFailure(std::string& description);

private:
    LogFile() = default;
    ~LogFile();

    // The most bytes the buffer holds before it is written out.
    static constexpr size_t BufferSize = 64 * 1024;

    // Opens a host path for writing without following a link; -1 with errno set on failure.
    static int OpenFile(const std::string& host);
    void NoteFailure(const std::string& description);
    // Writes out what is buffered; false (errno set) when a write failed. The buffer is empty afterwards.
    bool WriteBuffered();

    int fd = -1;
    char buffer[BufferSize];
    size_t buffered = 0;
    std::string path;
    bool deferFlush = false;
    std::string failure;
    bool failureTaken = false;
};
