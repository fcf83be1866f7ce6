// kelvane-host: loads a Finale plug-in file and runs its export command on score files, answering
// the plug-in's host calls and dialogs as Finale and Windows would.

#include "CommandLine.h"
#include "HostSession.h"
#include "LoadedPlugin.h"
#include "PrintableOutput.h"
#include "RecordStore.h"
#include "ScoreInput.h"
#include "ScoreLayout.h"
#include "SignalCleanup.h"
#include "StandardStream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace kelvane::host;

namespace {

// The enumerators' values are the exit statuses, so renumbering them changes what callers of the
// program see.
int status(ExportOutcome outcome) {
    return static_cast<int>(outcome);
}

int badInput(std::ostream& errors, const std::string& message) {
    errors << "kelvane-host: " << message << '\n';
    return status(ExportOutcome::badInput);
}

// Reads and lays out every score before the plug-in runs, so that a bad file leaves nothing written.
// Standard input is read once: a later export of it takes the score read then.
bool openScores(const HostSettings& settings, std::vector<std::unique_ptr<RecordStore>>& stores,
                std::ostream& errors) {
    std::optional<ScoreFileResult> standardInput;
    for (const ExportRequest& request : settings.exports) {
        try {
            const bool again = request.scorePath == standardInputName && standardInput;
            const ScoreFileResult read = again ? *standardInput : readScore(request.scorePath);
            if (!read.score) {
                badInput(errors, read.error);
                return false;
            }
            for (const std::string& warning : read.warnings) {
                if (!again && settings.verbosity != Verbosity::quiet) {
                    errors << "kelvane-host: " << warning << '\n';
                }
            }
            if (request.scorePath == standardInputName) {
                standardInput = read;
            }
            stores.push_back(std::make_unique<RecordStore>(layOutScore(*read.score)));
        } catch (const std::bad_alloc&) {
            badInput(errors, scoreName(request.scorePath) + ": out of memory");
            return false;
        }
        if (!stores.back()->usable()) {
            badInput(errors,
                     scoreName(request.scorePath) + ": no memory below 4 GiB for the score's records");
            return false;
        }
    }
    return true;
}

// Asks the plug-in for its menu entry, as Finale does when it builds its plug-in menu.
std::string menuEntry(LoadedPlugin& plugin) {
    // Zeroed first, so that a plug-in which leaves the menu text unset yields an empty string,
    // which main refuses.
    unsigned char command[FINALE_COMMAND_SIZE] = {};
    if (plugin.enumerate(nullptr, 0, command) == 0) {
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(command + FINALE_COMMAND_MENU_TEXT);
    // The length is bounded by the field, so a text that fills it completely needs no terminator.
    return std::string(text, strnlen(text, FINALE_COMMAND_TEXT_SIZE));
}

// The plug-in file installed (or built) with this program, found from the program's own place.
std::string defaultPlugin() {
#ifdef _WIN32
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    const std::filesystem::path program(std::wstring(name, length < MAX_PATH ? length : 0));
    return (program.parent_path() / KELVANE_PLUGIN_FROM_HOST).lexically_normal().u8string();
#else
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / KELVANE_PLUGIN_FROM_HOST).lexically_normal().string();
#endif
}

// Runs the exports that the command line asks for; returns the exit status.
int runHost(const CommandLineResult& commandLine, std::ostream& errors) {
    if (commandLine.help) {
        std::cout << usageText;
        return 0;
    }
    if (commandLine.version) {
        std::cout << "kelvane-host " KELVANE_HOST_VERSION "\n";
        return 0;
    }
    if (!commandLine.error.empty()) {
        return badInput(errors, commandLine.error + "\nRun kelvane-host --help for the options.");
    }
    const HostSettings& settings = commandLine.settings;
    std::vector<std::unique_ptr<RecordStore>> stores;
    if (!openScores(settings, stores, errors)) {
        return status(ExportOutcome::badInput);
    }

    // With an export to standard output, the host's own texts go to standard error.
    const bool writesToStandardOutput =
        std::any_of(settings.exports.begin(), settings.exports.end(), [](const ExportRequest& request) {
            return request.output && standardStreamOf(*request.output) == STDOUT_FILENO;
        });
    std::streambuf* const noteTarget = writesToStandardOutput ? std::cerr.rdbuf() : std::cout.rdbuf();
    PrintableOutput noteText(*noteTarget);
    std::ostream notes(&noteText);
    Terminal terminal{std::cin, notes};
    HostSession session(notes, errors, terminal);
    std::string error;
    std::unique_ptr<LoadedPlugin> plugin = LoadedPlugin::load(settings.pluginPath, error);
    if (!plugin) {
        return badInput(errors, error);
    }
    const std::uint32_t version = plugin->version(nullptr);
    if (version != FINALE_INTERFACE_VERSION) {
        return badInput(errors, settings.pluginPath + ": interface version " + std::to_string(version) +
                                    ", the host needs " + std::to_string(FINALE_INTERFACE_VERSION));
    }
    const std::string menu = menuEntry(*plugin);
    if (menu.empty() || plugin->getMenuStatus(nullptr) == 0) {
        return badInput(errors,
                        settings.pluginPath + ": the plug-in offers no menu entry that can be picked");
    }
    std::int32_t initValue = -1;
    if (plugin->init(nullptr, &initValue) == 0) {
        return badInput(errors, settings.pluginPath + ": the plug-in declined to start");
    }

    ExportOutcome worst = ExportOutcome::ran;
    for (std::size_t index = 0; index < settings.exports.size(); ++index) {
        const ExportRequest& request = settings.exports[index];
        const std::string score = scoreName(request.scorePath);
        if (request.interactive) {
            notes << "Plug-ins > " << menu << " on " << score << '\n';
        }
        const std::string documentName = std::filesystem::path(score).filename().string();
        const ExportOutcome outcome = session.runExport(
            request, *stores[index], documentName,
            [&plugin](HWND owner, const void* region) { plugin->invoke(owner, nullptr, region, region); });
        if (outcome == ExportOutcome::ran && settings.verbosity == Verbosity::verbose) {
            const std::string& target = session.chosenPath();
            notes << "kelvane-host: exported " << score << " to "
                  << (target == standardOutputName ? "standard output" : printableText(target)) << '\n';
        }
        worst = std::max(worst, outcome);
    }
    plugin->terminate(nullptr);
    if (session.faultedOutsideExports()) {
        worst = std::max(worst, ExportOutcome::pluginFault);
    }
    return status(worst);
}

// Memory held back for the moment an allocation fails: it is given up then, so that what runs while
// the failure unwinds (destructors that allocate, as the JSON library's do for a large document)
// finds some, and the host ends with its message instead of an abort.
constexpr std::size_t reserveSize = 4 << 20;
char* reserve = nullptr;

void giveUpReserve() {
    delete[] reserve;
    reserve = nullptr;
    throw std::bad_alloc();
}

} // namespace

int main(int argc, char** argv) {
    installSignalCleanup();
    reserve = new (std::nothrow) char[reserveSize];
    std::set_new_handler(giveUpReserve);
    PrintableOutput errorText(*std::cerr.rdbuf());
    std::ostream errors(&errorText);
    try {
        return runHost(parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), defaultPlugin()),
                       errors);
    } catch (const std::bad_alloc&) {
        errors << "kelvane-host: out of memory\n";
        return status(ExportOutcome::badInput);
    }
}
