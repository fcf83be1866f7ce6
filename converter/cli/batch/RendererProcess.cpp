#include "RendererProcess.h"

#include "files/PathText.h"

#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

std::string systemReason(int error) {
    return std::error_code(error, std::system_category()).message();
}

} // namespace

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

// One argument of a command line as the C runtime and node split it again: in quotes when it holds a
// blank or a quote or is empty, with its quotes and the backslashes before them escaped.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, L'\\');
    return result + L"\"";
}

std::string windowsErrorText() {
    return systemReason(static_cast<int>(GetLastError()));
}

} // namespace

RendererCommand findRenderer(const std::string& programPath, const fs::path& workingDirectory) {
    const fs::path script = pathFromText(programPath).parent_path() / "gmn2svg.mjs";
    std::error_code ignored;
    if (!fs::exists(script, ignored))
        return {{}, {}, "the renderer " + pathText(script) + " is not there"};
    const fs::path absolute = fs::absolute(script, ignored);
    const fs::path relative = absolute.lexically_relative(fs::absolute(workingDirectory, ignored));
    wchar_t node[MAX_PATH];
    if (SearchPathW(nullptr, L"node.exe", nullptr, MAX_PATH, node, nullptr) == 0)
        return {{}, {}, "node.exe, which runs the renderer gmn2svg.mjs, is not on the PATH"};
    const int size = WideCharToMultiByte(CP_UTF8, 0, node, -1, nullptr, 0, nullptr, nullptr);
    std::string program(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, node, -1, program.data(), size, nullptr, nullptr);
    return {program, {(relative.empty() ? absolute : relative).generic_u8string()}, {}};
}

RendererProcess::RendererProcess(const RendererCommand& command, const std::vector<std::string>& arguments,
                                 const fs::path& workingDirectory, const fs::path& errorLog) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        problem_ = windowsErrorText();
        return;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE log = CreateFileW(errorLog.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        problem_ = "cannot create " + pathText(errorLog) + ": " + windowsErrorText();
    } else {
        std::wstring line = quoted(wide(command.program));
        for (const std::string& argument : command.leadingArguments)
            line += L" " + quoted(wide(argument));
        for (const std::string& argument : arguments)
            line += L" " + quoted(wide(argument));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = writeEnd;
        startup.hStdError = log;
        PROCESS_INFORMATION info{};
        const std::wstring program = wide(command.program);
        const std::wstring folder = workingDirectory.wstring();
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                           folder.c_str(), &startup, &info)) {
            // Wine gives no handles of a Linux program it starts.
            if (info.hThread)
                CloseHandle(info.hThread);
            process_ = info.hProcess;
        } else {
            problem_ = windowsErrorText();
        }
        CloseHandle(log);
    }
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    CloseHandle(writeEnd);
    if (started())
        output_ = readEnd;
    else
        CloseHandle(readEnd);
}

RendererProcess::~RendererProcess() {
    if (started())
        wait();
    if (output_)
        CloseHandle(output_);
}

bool RendererProcess::fill() {
    char chunk[4096];
    DWORD got = 0;
    if (!ReadFile(output_, chunk, sizeof chunk, &got, nullptr) || got == 0)
        return false;
    buffer_.append(chunk, got);
    return true;
}

int RendererProcess::wait() {
    if (!started() || waited_)
        return status_;
    DWORD code = 0;
    const bool known =
        WaitForSingleObject(process_, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    waited_ = true;
    status_ = known ? static_cast<int>(code & 0x7fffffff) : unknownEnd;
    return status_;
}

#else

RendererCommand findRenderer(const std::string& programPath, const fs::path&) {
    const fs::path beside = pathFromText(programPath).parent_path() / "gmn2svg";
    std::error_code ignored;
    return {fs::exists(beside, ignored) ? pathText(fs::absolute(beside, ignored)) : "gmn2svg", {}, {}};
}

RendererProcess::RendererProcess(const RendererCommand& command, const std::vector<std::string>& arguments,
                                 const fs::path& workingDirectory, const fs::path& errorLog) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        problem_ = systemReason(errno);
        return;
    }
    std::error_code ignored;
    const std::string log = pathText(fs::absolute(errorLog, ignored));
    const std::string folder = pathText(workingDirectory);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> all{command.program};
    all.insert(all.end(), command.leadingArguments.begin(), command.leadingArguments.end());
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const bool search = command.program.find('/') == std::string::npos;
    const int error =
        search ? posix_spawnp(&pid_, command.program.c_str(), &actions, nullptr, argv.data(), environ)
               : posix_spawn(&pid_, command.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (error != 0) {
        problem_ = systemReason(error);
        pid_ = -1;
        close(ends[0]);
        return;
    }
    output_ = ends[0];
}

RendererProcess::~RendererProcess() {
    if (pid_ > 0)
        wait();
    if (output_ >= 0)
        close(output_);
}

bool RendererProcess::fill() {
    char chunk[4096];
    ssize_t got;
    do
        got = read(output_, chunk, sizeof chunk);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

int RendererProcess::wait() {
    if (pid_ <= 0 || waited_)
        return status_;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

#endif

bool RendererProcess::readLine(std::string& line) {
    if (!started())
        return false;
    std::size_t end;
    while ((end = buffer_.find('\n')) == std::string::npos) {
        if (ended_ || !fill()) {
            ended_ = true;
            if (buffer_.empty())
                return false;
            line = buffer_;
            buffer_.clear();
            return true;
        }
    }
    line = buffer_.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    buffer_.erase(0, end + 1);
    return true;
}

} // namespace vostrel::cli
