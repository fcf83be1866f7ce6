#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vostrel::cli {

// How the renderer gmn2svg is started: the program to run and the arguments that come before the
// renderer's own (on Windows, node runs the script gmn2svg.mjs).
struct RendererCommand {
    // A path, or a bare name to look for on the PATH.
    std::string program;
    std::vector<std::string> leadingArguments;
    // Empty when the renderer was found; else why not.
    std::string problem;
};

// The renderer for the program at programPath, to run in workingDirectory: on Linux gmn2svg beside
// the program (where the build and the installation put it), else gmn2svg on the PATH; on Windows
// gmn2svg.mjs beside the program, run by node.exe from the PATH and named relative to the working
// folder where it can be, with "/" between folders (which node reads on every system).
RendererCommand findRenderer(const std::string& programPath, const std::filesystem::path& workingDirectory);

// The renderer as a process of its own, started with an argument vector and no shell (posix_spawn,
// CreateProcessW on Windows, so that any name reaches it unchanged). Its standard input is empty, its
// standard output is read line by line, its standard error goes into a log file.
class RendererProcess {
public:
    // Starts the command with the renderer's arguments (after the program and its leading arguments)
    // in the folder workingDirectory; the log is created or replaced. started() says whether it runs.
    RendererProcess(const RendererCommand& command, const std::vector<std::string>& arguments,
                    const std::filesystem::path& workingDirectory, const std::filesystem::path& errorLog);
    // Waits for the process if it still runs.
    ~RendererProcess();
    RendererProcess(const RendererProcess&) = delete;
    RendererProcess& operator=(const RendererProcess&) = delete;

    bool started() const { return problem_.empty(); }
    // Why the process could not be started.
    const std::string& problem() const { return problem_; }
    // The next line of its standard output without its line end; false once the output has ended.
    bool readLine(std::string& line);
    // Waits for the process to end: its exit status, -1 when it was ended by a signal, or
    // unknownEnd when the system cannot tell (wine gives no handle of a Linux program it starts).
    int wait();

    static constexpr int unknownEnd = -2;

private:
    bool fill();

    std::string problem_;
    std::string buffer_;
    bool ended_ = false;
    bool waited_ = false;
    int status_ = -1;
#ifdef _WIN32
    void* process_ = nullptr;
    void* output_ = nullptr;
#else
    int pid_ = -1;
    int output_ = -1;
#endif
};

} // namespace vostrel::cli
