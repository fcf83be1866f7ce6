#include "SaveDialog.h"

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

struct CheckedPath {
    std::string path; // absolute, with the default extension when the name had none
    std::string problem;
};

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

CheckedPath checkPath(const std::string& typed, const OPENFILENAMEA& parameters) {
    if (typed.empty()) {
        return {"", "no file name was given"};
    }
    if (typed.find_first_of("*?") != std::string::npos) {
        return {"", quoted(typed) + " is a filter, not a file name"};
    }
    fs::path path(typed);
    if (parameters.lpstrDefExt != nullptr && path.filename().string().find('.') == std::string::npos) {
        path += std::string(".") + parameters.lpstrDefExt;
    }
    std::error_code error;
    path = fs::absolute(path, error).lexically_normal();
    const std::string text = path.string();
    if ((parameters.Flags & OFN_PATHMUSTEXIST) != 0 && !fs::is_directory(path.parent_path(), error)) {
        return {text, "the folder " + quoted(path.parent_path().string()) + " does not exist"};
    }
    if (fs::is_directory(path, error)) {
        return {text, quoted(text) + " is a folder"};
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

bool asksBeforeReplacing(const std::string& path, const OPENFILENAMEA& parameters) {
    std::error_code error;
    return (parameters.Flags & OFN_OVERWRITEPROMPT) != 0 && fs::exists(path, error);
}

// Hands the chosen path back as the Win32 dialog does, with the offsets of its name and extension.
void store(const std::string& path, OPENFILENAMEA& parameters) {
    std::memcpy(parameters.lpstrFile, path.c_str(), path.size() + 1);
    const std::size_t name = path.find_last_of(folderSeparator) + 1;
    const std::size_t dot = path.find_last_of('.');
    parameters.nFileOffset = static_cast<WORD>(name);
    parameters.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
}

std::string firstFilterName(const OPENFILENAMEA& parameters) {
    return parameters.lpstrFilter == nullptr ? std::string("*.*") : std::string(parameters.lpstrFilter);
}

SaveOutcome answerFromCommandLine(OPENFILENAMEA& parameters, const ExportRequest& request,
                                  const std::string& offered, std::ostream& messages) {
    if (request.cancelSave) {
        return SaveOutcome::cancelled;
    }
    const CheckedPath checked = checkPath(offered, parameters);
    if (!checked.problem.empty()) {
        messages << "kelvane-host: cannot save: " << checked.problem << '\n';
        return SaveOutcome::refused;
    }
    if (asksBeforeReplacing(checked.path, parameters) && !request.force) {
        messages << "kelvane-host: " << quoted(checked.path) << " already exists; --force replaces it\n";
        return SaveOutcome::refused;
    }
    store(checked.path, parameters);
    return SaveOutcome::chosen;
}

SaveOutcome askInTerminal(OPENFILENAMEA& parameters, const ExportRequest& request, const std::string& offered,
                          Terminal& terminal) {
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
        const CheckedPath checked = checkPath(typed.empty() ? offered : typed, parameters);
        if (!checked.problem.empty()) {
            terminal.out << "Cannot save: " << checked.problem << ".\n";
            continue;
        }
        if (asksBeforeReplacing(checked.path, parameters) && !request.force) {
            terminal.out << quoted(checked.path) << " already exists. Replace it? [y/N] " << std::flush;
            std::string answer;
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
    const bool knownSize =
        parameters.lStructSize == FINALE_OPENFILENAME_SIZE || parameters.lStructSize == sizeof(OPENFILENAMEA);
    if (!knownSize || parameters.lpstrFile == nullptr || parameters.nMaxFile == 0) {
        return SaveOutcome::malformed;
    }
    const std::string proposed(parameters.lpstrFile, strnlen(parameters.lpstrFile, parameters.nMaxFile));
    const std::string offered = request.output.value_or(proposed);
    if (terminal == nullptr) {
        return answerFromCommandLine(parameters, request, offered, messages);
    }
    return askInTerminal(parameters, request, offered, *terminal);
}

} // namespace kelvane::host
