/*
 * Runs real programs through runProgram and checks the captured output, exit status and ending
 * signal. Cases that need a script go through the shell helper, which passes it to /bin/sh; those
 * about plain argument passing and failed starts call runProgram directly. Cases that need files
 * work in their own TemporaryFolder.
 */
#include "testsupport/ProgramRun.h"

#include "testsupport/TemporaryFolder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace testsupport {
namespace {

ProgramRun shell(const std::string& script, const RunSettings& settings = {}) {
    return runProgram({"/bin/sh", "-c", script}, settings);
}

TEST(ProgramRun, CapturesOutputErrorAndExitStatus) {
    const ProgramRun run = shell("printf 'out\\n'; printf 'err' >&2; exit 3");
    EXPECT_EQ(run.out, "out\n");
    EXPECT_EQ(run.err, "err");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.signal, 0);
}

TEST(ProgramRun, PassesArgumentsAsTheyAreWithoutAShell) {
    // printf reuses its format until the arguments run out, so each one gets its own brackets and
    // the final [] shows that the empty argument arrived.
    const ProgramRun run = runProgram({"/usr/bin/printf", "[%s]", "two words", "'quoted'", "$HOME", "*", ""});
    EXPECT_EQ(run.out, "[two words]['quoted'][$HOME][*][]");
    EXPECT_EQ(run.status, 0);
}

TEST(ProgramRun, GivesTheInputFolderAndEnvironment) {
    TemporaryFolder folder;
    RunSettings settings;
    settings.folder = folder.path();
    settings.input = "line one\nline two\n";
    settings.environment = {"TEST_SUPPORT_SETTING=given", "HOME=replaced"};
    const ProgramRun run = shell("pwd; echo \"$TEST_SUPPORT_SETTING $HOME\"; cat", settings);
    EXPECT_EQ(run.out,
              std::filesystem::canonical(folder.path()).string() + "\ngiven replaced\nline one\nline two\n");
    EXPECT_EQ(run.status, 0);
}

TEST(ProgramRun, ReportsTheSignalThatEndedTheProgram) {
    // $$ is the shell's own process id, so it ends by signal and has no exit status, which is
    // reported as -1.
    const ProgramRun run = shell("kill -TERM $$");
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.signal, SIGTERM);
}

TEST(ProgramRun, KeepsWhatWasCapturedInTheCaptureFolder) {
    TemporaryFolder folder;
    RunSettings settings;
    settings.input = "in";
    settings.captureFolder = folder.path();
    shell("cat; echo out; echo err >&2", settings);
    EXPECT_EQ(readFile(folder.path() / "stdin.txt"), "in");
    // The input has no line feed, so "in" from cat and "out\n" from echo join as "inout\n".
    EXPECT_EQ(readFile(folder.path() / "stdout.txt"), "inout\n");
    EXPECT_EQ(readFile(folder.path() / "stderr.txt"), "err\n");

    TemporaryFolder withoutInput;
    // With empty input cat must meet end of file at once, or the script would never reach echo.
    settings.input.clear();
    settings.captureFolder = withoutInput.path();
    EXPECT_EQ(shell("cat; echo end", settings).out, "end\n");
    EXPECT_FALSE(std::filesystem::exists(withoutInput.path() / "stdin.txt"));
    EXPECT_EQ(readFile(withoutInput.path() / "stdout.txt"), "end\n");
}

TEST(ProgramRun, RefusesAProgramThatCannotStart) {
    TemporaryFolder folder;
    EXPECT_THROW(runProgram({folder.file("no-such-program")}), std::runtime_error);
    EXPECT_THROW(runProgram({}), std::invalid_argument);
}

} // namespace
} // namespace testsupport
