/*
 * Starts a program with its standard output and standard error sent to two temporary files, waits
 * for it to end, then reads both files and deletes them. Files, unlike pipes, cannot fill up and
 * block the child while the parent waits.
 */
#include "ProgramRun.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tandrel::test {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string temporaryFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tandrel-run-XXXXXX").string();
    // Creates the file and replaces the X characters in place, so pattern then holds the real
    // name.
    const int fd = mkstemp(pattern.data());
    close(fd);
    return pattern;
}

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string outPath = temporaryFile();
    const std::string errPath = temporaryFile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers refer to the strings in argv, which must stay unchanged until the spawn.
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    ProgramRun run;
    pid_t pid = 0;
    // If the spawn fails, status keeps its initial -1, the same value as for a program ended by a
    // signal.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

} // namespace tandrel::test
