// The whole way from a crash to the reporter, in a child of the test program: the program starts with the
// crash-test switch, the user presses Ctrl+F1, the capture writes its files and the log's last line, and
// the reporter beside the program starts on the crash folder; the program ends with 128 + SIGSEGV.
#include "app/AppStartup.h"
#include "app/AppWin.h"
#include "app/CrashGuard.h"
#include "core/App.h"
#include "platform/system/FileSystem.h"
#include "platform/widgets/Accelerators.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "support/CrashChild.h"
#include "support/Files.h"
#include "support/MiniDumpThreads.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/Viewport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

// The child: the design program started as a user would start it, in the install folder the parent made.
TEST(CrashChainChild, DISABLED_Run) {
    const char* install = std::getenv(CrashChild::InstallVariable);
    ASSERT_NE(install, nullptr);
    ASSERT_TRUE(Platform::ChangeDirectory(install));
    ASSERT_TRUE(ArmCrashGuard(install));
    char program[] = "Quillmere";
    char crashTest[] = "-crashtest";
    char software[] = "-software";
    char* argv[] = {program, crashTest, software, nullptr};
    AppStartup::Install();
    App& app = App::Get();
    ASSERT_TRUE(app.InitInstance(3, argv));
    for (int i = 0; i < 3; ++i) {
        Platform::TestDriver::Pump();
        app.Frame();
    }
    // Keys go through the main window's own translation, as the program's message loop hands them over.
    AppWin::Get()->GetViewport()->SetFocus();
    Platform::TestDriver::KeyDown(Platform::Key::Control);
    Platform::TestDriver::KeyDown(Platform::Key::F1);
    Platform::PumpPendingFilteredMessages();
    FAIL() << "Ctrl+F1 did not crash the program";
}

TEST(CrashChain, CtrlF1EndsInTheReporter) {
    ScratchFolder scratch;
    const std::string install = scratch.File("install");
    std::filesystem::create_directories(install);
    // A copy, as data paths may not leave the install folder through a link.
    std::filesystem::copy(BuiltDataPath(), install + "/data", std::filesystem::copy_options::recursive);
    CrashChild::WriteStandInReporter(install);

    CrashChild::Options options;
    options.gtestFilter = "CrashChainChild.DISABLED_Run";
    options.install = install;
    options.state = scratch.File("state");
    const CrashChild::Outcome outcome = CrashChild::Run(options);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 128 + SIGSEGV);

    const std::string log = ReadWholeFile(install + "/ERRORLOG.TXT");
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // The crash test raises the signal itself, and the log says so beside the exception's text.
    EXPECT_EQ(log.find(program + " caused an Access Violation (0xc0000005), signal SIGSEGV (SI_TKILL from process "),
              0u)
        << log.substr(0, 200);
    EXPECT_NE(log.find("Exception handler called in CrashGuard - AppMain.\r\n"), std::string::npos);
    EXPECT_NE(log.find("/" + program + "\r\nImage Base: "), std::string::npos);
    EXPECT_NE(log.find("/libc.so.6\r\nImage Base: "), std::string::npos);
    EXPECT_TRUE(log.ends_with("\r\n\r\n===== [end of ERRORLOG.TXT] =====\r\n"));

    // The log's last lines: the crash test's, then the capture's.
    const std::string programLog = ReadWholeFile(install + "/log.txt");
    const size_t forced = programLog.find(" CrashTest: Forcing a crash\r\n");
    ASSERT_NE(forced, std::string::npos);
    EXPECT_EQ(programLog.substr(forced + 29 + 8), " Fatal error. Calling crash dump\r\n") << programLog.substr(forced);

    // The dump holds the program's other threads (the worker pool's) beside the one that crashed.
    uint32_t faulting = 0;
    const std::vector<DumpedThread> threads = ReadDumpThreads(ReadWholeFile(install + "/CRASH.DMP"), faulting);
    ASSERT_FALSE(threads.empty());
    EXPECT_EQ(threads[0].id, faulting);
    EXPECT_GT(threads.size(), 1u);

    const auto runs = CrashChild::ReporterRuns(install);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{install + "/Snagwell", program, install}));
    const std::string listing = ReadWholeFile(install + "/reporter.listing");
    EXPECT_NE(listing.find("CRASH.DMP\nERRORLOG.TXT\n"), std::string::npos) << listing;
}

} // namespace
