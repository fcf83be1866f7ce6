/*
 * Starts a program with posix_spawn, waits for it and returns its exit status or signal with what
 * it printed. The child's output goes to files in a capture folder rather than to pipes, so the
 * parent can wait first and read afterwards without the child blocking on a full pipe. Arguments
 * and environment are built as strings first, and the spawn call gets arrays of pointers into
 * them.
 */
#include "testsupport/ProgramRun.h"

#include "testsupport/TemporaryFolder.h"
#include "testsupport/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

namespace {

// This process's environment with the settings added, a setting replacing one of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The equals sign stays in the name, so the setting "AB=1" replaces an entry "AB=0" but
        // leaves "A=0" alone.
        const std::string name = text.substr(0, text.find('=') + 1);
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& setting) {
            return setting.compare(0, name.size(), name) == 0;
        });
        if (!replaced)
            entries.push_back(text);
    }
    entries.insert(entries.end(), settings.begin(), settings.end());
    return entries;
}

// Pointers to the strings, ended by a null pointer, as exec wants them.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    // The pointers lead into the strings themselves, so the vector passed in must outlive the
    // result and stay unchanged while it is used.
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Opening and closing of the spawn's file actions.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

} // namespace

ProgramRun runProgram(const std::vector<std::string>& words, const RunSettings& settings) {
    if (words.empty())
        throw std::invalid_argument("no program to run");
    // Held at function scope so that a temporary folder lasts until both output files have been
    // read at the end.
    std::optional<TemporaryFolder> temporary;
    if (settings.captureFolder.empty())
        temporary.emplace();
    const std::filesystem::path capture = temporary ? temporary->path() : settings.captureFolder;
    const std::string in = settings.input.empty() ? "/dev/null" : (capture / "stdin.txt").string();
    const std::string out = (capture / "stdout.txt").string();
    const std::string err = (capture / "stderr.txt").string();
    if (!settings.input.empty())
        writeFile(in, settings.input);

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(actions.get(), 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so the capture files are opened before the
    // change of folder and a relative captureFolder is taken from this process's folder.
    if (!settings.folder.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), settings.folder.c_str());
    std::vector<std::string> arguments = words;
    std::vector<std::string> environment = environmentWith(settings.environment);
    pid_t child = 0;
    const int failure = posix_spawn(&child, words[0].c_str(), actions.get(), nullptr,
                                    pointersTo(arguments).data(), pointersTo(environment).data());
    if (failure != 0)
        throw std::runtime_error("cannot start " + words[0] + ": " + std::strerror(failure));
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        throw std::runtime_error("lost " + words[0] + ": " + std::strerror(errno));

    ProgramRun run;
    // Without WUNTRACED, waitpid returns only for a child that has ended: an exit with 3 gives
    // status 3 and signal 0, an end by signal 9 gives status -1 and signal 9.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

} // namespace testsupport
