#include "SaveDialog.h"

#include "PrintableOutput.h"
#include "StandardStream.h"

#include <cstring>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kelvane::host {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char folderSeparator = '\\';
bool writable(const std::string& path) {
    return _access(path.c_str(), 2) == 0;
}
#else
constexpr char folderSeparator = '/';
bool writable(const std::string& path) {
    return access(path.c_str(), W_OK) == 0;
}
#endif

// An empty problem is what marks the path as usable. When there is a problem, path may be empty or
// hold the name at fault.
struct CheckedPath {
    std::string path; // absolute, with the default extension when the name had none; or "-"
    std::string problem;
};

// A path in a message, its control characters escaped.
std::string quoted(const std::string& text) {
    return "\"" + printableText(text) + "\"";
}

// True when path names an existing file that is not a regular one (a device, a FIFO, a link to
// one), or standard output or error: such a file is written into, never replaced, and keeps its name
// as typed.
bool isWrittenInto(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) ||
           standardStreamOf(path.string()) >= 0;
}

bool sameFile(const fs::path& first, const fs::path& second) {
    std::error_code error;
    return fs::equivalent(first, second, error);
}

// Where a relative name lands: the current folder for a path of the command line, otherwise the
// score's folder, where the dialog opens.
fs::path dialogFolder(const ExportRequest& request) {
    std::error_code error;
    if (request.output) {
        return fs::current_path(error);
    }
    return fs::absolute(request.scorePath, error).parent_path();
}

CheckedPath checkPath(const std::string& typed, const std::string& proposed, const ExportRequest& request,
                      const OPENFILENAMEA& parameters) {
    if (typed == standardOutputName) {
        return {typed, ""};
    }
    if (typed.empty()) {
        return {"", "no file name was given"};
    }
    std::error_code error;
    fs::path path = dialogFolder(request) / typed;
    if (fs::is_directory(path, error)) {
        path /= proposed;
    }
    if (path.filename().string().find_first_of("*?") != std::string::npos) {
        return {"", quoted(path.filename().string()) + " is a filter, not a file name"};
    }
    if (parameters.lpstrDefExt != nullptr && path.filename().string().find('.') == std::string::npos &&
        !isWrittenInto(path)) {
        path += std::string(".") + parameters.lpstrDefExt;
    }
    path = path.lexically_normal();
    const std::string text = path.string();
    if ((parameters.Flags & OFN_PATHMUSTEXIST) != 0 && !fs::is_directory(path.parent_path(), error)) {
        return {text, "the folder " + quoted(path.parent_path().string()) + " does not exist"};
    }
    if (fs::is_directory(path, error)) {
        return {text, quoted(text) + " is a folder"};
    }
    if (sameFile(path, request.scorePath)) {
        return {text, quoted(text) + " is the score file itself"};
    }
    if ((parameters.Flags & OFN_NOREADONLYRETURN) != 0 && fs::exists(path, error) && !writable(text)) {
        return {text, quoted(text) + " is read-only"};
    }
    if (text.size() >= parameters.nMaxFile) {
        return {text, "the path " + quoted(text) + " is longer than the " +
                          std::to_string(parameters.nMaxFile - 1) + " characters the plug-in takes"};
    }
    return {text, ""};
}

// Only a regular file is replaced; standard output, a device or a FIFO is written into.
bool asksBeforeReplacing(const std::string& path, const OPENFILENAMEA& parameters) {
    std::error_code error;
    return (parameters.Flags & OFN_OVERWRITEPROMPT) != 0 && fs::is_regular_file(path, error) &&
           !isWrittenInto(path);
}

// Hands the chosen path back as the Win32 dialog does, with the offsets of its name and extension.
void store(const std::string& path, OPENFILENAMEA& parameters) {
    std::memcpy(parameters.lpstrFile, path.c_str(), path.size() + 1);
    const std::size_t name = path.find_last_of(folderSeparator) + 1;
    const std::size_t dot = path.find_last_of('.');
    parameters.nFileOffset = static_cast<WORD>(name);
    parameters.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
}

// The filter is a run of zero-terminated strings. Building a string from the pointer stops at the
// first zero, which leaves just the first description.
std::string firstFilterName(const OPENFILENAMEA& parameters) {
    return parameters.lpstrFilter == nullptr ? std::string("*.*") : std::string(parameters.lpstrFilter);
}

SaveOutcome answerFromCommandLine(OPENFILENAMEA& parameters, const ExportRequest& request,
                                  const std::string& offered, const std::string& proposed,
                                  std::ostream& messages) {
    if (request.cancelSave) {
        return SaveOutcome::cancelled;
    }
    const CheckedPath checked = checkPath(offered, proposed, request, parameters);
    if (!checked.problem.empty()) {
        messages << "kelvane-host: " << scoreName(request.scorePath) << ": cannot save: " << checked.problem
                 << '\n';
        return SaveOutcome::refused;
    }
    // A path of the command line is the user's answer: an existing file is replaced, as converters
    // replace the output they are told to write.
    store(checked.path, parameters);
    return SaveOutcome::chosen;
}

// Repeats until a name passes every check or input ends. The offered name stays the same in each
// round, even after another one was typed.
SaveOutcome askInTerminal(OPENFILENAMEA& parameters, const ExportRequest& request, const std::string& offered,
                          const std::string& proposed, Terminal& terminal) {
    const char* title = parameters.lpstrTitle != nullptr ? parameters.lpstrTitle : "Save As";
    terminal.out << "== " << title << " ==\n";
    for (;;) {
        terminal.out << "File name (save as type " << firstFilterName(parameters) << ") [" << offered
                     << "], empty line takes it, end of input cancels: " << std::flush;
        std::string typed;
        if (!std::getline(terminal.in, typed)) {
            terminal.out << '\n';
            return SaveOutcome::cancelled;
        }
        const CheckedPath checked = checkPath(typed.empty() ? offered : typed, proposed, request, parameters);
        if (!checked.problem.empty()) {
            terminal.out << "Cannot save: " << checked.problem << ".\n";
            continue;
        }
        if (asksBeforeReplacing(checked.path, parameters) && !request.force) {
            terminal.out << quoted(checked.path) << " already exists. Replace it? [y/N] " << std::flush;
            std::string answer;
            // Whatever is not a clear yes goes back to the file name prompt. If input ended here,
            // the next read there fails too and cancels the dialog.
            if (!std::getline(terminal.in, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
                continue;
            }
        }
        store(checked.path, parameters);
        return SaveOutcome::chosen;
    }
}

} // namespace

SaveOutcome runSaveDialog(OPENFILENAMEA& parameters, const ExportRequest& request, Terminal* terminal,
                          std::ostream& messages) {
    // The size is tested first, since the other fields mean something only in a block of a known
    // layout.
    const bool knownSize =
        parameters.lStructSize == FINALE_OPENFILENAME_SIZE || parameters.lStructSize == sizeof(OPENFILENAMEA);
    if (!knownSize || parameters.lpstrFile == nullptr || parameters.nMaxFile == 0) {
        return SaveOutcome::malformed;
    }
    // Bounded by the buffer's size in case it holds no terminating zero. It has to be a copy,
    // because store later writes into the same buffer.
    const std::string proposed(parameters.lpstrFile, strnlen(parameters.lpstrFile, parameters.nMaxFile));
    // The request's path replaces the proposed name as the answer, but the proposed name is still
    // passed on: for an output of "/tmp" it becomes the file name inside that folder.
    const std::string offered = request.output.value_or(proposed);
    if (terminal == nullptr) {
        return answerFromCommandLine(parameters, request, offered, proposed, messages);
    }
    return askInTerminal(parameters, request, offered, proposed, *terminal);
}

} // namespace kelvane::host
