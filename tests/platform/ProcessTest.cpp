#include "platform/system/Process.h"

#include "support/FakeProgram.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::vector<std::string> s_awkwardArguments = {
    "two words", "it's \"quoted\"", "a;rm -rf /", "$HOME `id` $(id)", "*", "-n", "--help", "", "line\nbreak"};

} // namespace

TEST(Process, PassesEveryArgumentAsItIs) {
    FakeProgram fake("recorder");
    std::vector<std::string> arguments = {"recorder"};
    arguments.insert(arguments.end(), s_awkwardArguments.begin(), s_awkwardArguments.end());
    Platform::ProcessId process = Platform::StartProcess(arguments);
    ASSERT_NE(process, Platform::InvalidProcessId);
    EXPECT_EQ(Platform::WaitProcess(process), 0);
    EXPECT_EQ(fake.Arguments(), s_awkwardArguments);

    // A path is used as it stands, without a PATH search.
    arguments[0] = fake.path;
    EXPECT_EQ(Platform::WaitProcess(Platform::StartProcess(arguments)), 0);
}

TEST(Process, ReportsExitCodesAndFailures) {
    EXPECT_EQ(Platform::WaitProcess(Platform::StartProcess({"sh", "-c", "exit 7"})), 7);
    EXPECT_EQ(Platform::WaitProcess(Platform::StartProcess({"sh", "-c", "kill -9 $$"})), -1);
    EXPECT_EQ(Platform::StartProcess({"no-such-program-anywhere"}), Platform::InvalidProcessId);
    EXPECT_EQ(Platform::StartProcess({"/no/such/program"}), Platform::InvalidProcessId);
    EXPECT_EQ(Platform::StartProcess({}), Platform::InvalidProcessId);
    EXPECT_EQ(Platform::WaitProcess(Platform::InvalidProcessId), -1);
    EXPECT_FALSE(Platform::StartDetachedProcess({"no-such-program-anywhere"}));
}

TEST(Process, DetachedProcessesAreCollectedAndTellHowTheyEnded) {
    int code = -2;
    ASSERT_TRUE(Platform::StartDetachedProcess({"sh", "-c", "exit 3"}, [&code](int exitCode) { code = exitCode; }));
    ASSERT_TRUE(Platform::StartDetachedProcess({"true"}));
    // The message loop's collection alone reaps them: no defunct child is left, and no new start needed.
    bool anyChildLeft = true;
    for (int i = 0; i < 250 && (anyChildLeft || code == -2); ++i) {
        usleep(20000);
        Platform::CollectEndedProcesses();
        siginfo_t info{};
        // WNOWAIT looks without collecting, so a defunct child left behind stays visible.
        anyChildLeft = !(waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD);
    }
    EXPECT_FALSE(anyChildLeft);
    EXPECT_EQ(code, 3);
}

// A program run for its output: what it writes up to the limit, its exit code; its error output goes
// nowhere, and one that runs past the time is ended.
TEST(Process, RunForOutputKeepsTheOutputUpToTheLimit) {
    FakeProgram fake("teller", 2, {"first line\nsecond line\n", "a complaint\n"});
    std::string output;
    EXPECT_EQ(Platform::RunForOutput({"teller", "-x"}, output, 1024, 10000), 2);
    EXPECT_EQ(output, "first line\nsecond line\n");
    EXPECT_EQ(fake.Arguments(), std::vector<std::string>{"-x"});
    EXPECT_EQ(Platform::RunForOutput({"teller"}, output, 5, 10000), 2);
    EXPECT_EQ(output, "first");
    EXPECT_EQ(Platform::RunForOutput({"no-such-program-anywhere"}, output, 5, 10000), -1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(Platform::RunForOutput({"sleep", "600"}, output, 5, 100), -1);
}

// A helper's output comes back whole once it closes it, and the helper is collected; one that does not close
// it in time is ended, so that no child is left running or defunct either way.
TEST(Process, OutputOfAHelperComesBackAndTheHelperGoes) {
    auto noChildLeft = [] {
        siginfo_t info{};
        return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
    };
    Platform::OutputProcess helper;
    ASSERT_TRUE(helper.Start({"sh", "-c", "printf 'one\\ntwo'"}));
    std::string text;
    EXPECT_TRUE(helper.ReadAll(text, 10000));
    EXPECT_EQ(text, "one\ntwo");
    EXPECT_TRUE(noChildLeft());

    Platform::OutputProcess stuck;
    ASSERT_TRUE(stuck.Start({"sh", "-c", "printf 'so far'; exec sleep 600"}));
    EXPECT_FALSE(stuck.ReadAll(text, 200));
    EXPECT_EQ(text, "so far");
    EXPECT_TRUE(noChildLeft());

    {
        Platform::OutputProcess dropped;
        ASSERT_TRUE(dropped.Start({"sleep", "600"}));
    }
    EXPECT_TRUE(noChildLeft());

    Platform::OutputProcess missing;
    EXPECT_FALSE(missing.Start({"no-such-program-anywhere"}));
    EXPECT_FALSE(missing.ReadAll(text, 10000));
}
