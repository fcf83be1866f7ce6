#include "CommandLine.h"

#include "DialogRunner.h"
#include "DialogTemplate.h"
#include "StandardStream.h"

#include <optional>

namespace kelvane::host {

const char usageText[] =
    "Usage: kelvane-host [--plugin FILE] EXPORT [--then EXPORT]...\n"
    "       kelvane-host --help | --version\n"
    "Loads the Finale plug-in FILE (by default the kelvane.fxt of this build) and runs its export\n"
    "command once for each EXPORT, in one process, as Finale would.\n"
    "\n"
    "EXPORT is a score file (MusicXML: .musicxml, .xml or compressed .mxl; or the host's JSON\n"
    "format; an EXPORT after the first may leave it out to export the same score again) with any\n"
    "of these options:\n"
    "  --beaming, --no-beaming            tick or clear \"Export beaming\" in the options dialog\n"
    "  --comments, --no-comments          ... \"Comments\"\n"
    "  --staff-numbers, --no-staff-numbers  ... \"Staff numbers and bars\"\n"
    "  --debug-info, --no-debug-info      ... \"Debug Info\"\n"
    "  --line-breaks, --no-line-breaks    ... \"Additional line breaks\"\n"
    "  --lyrics, --no-lyrics              ... \"Lyrics\"\n"
    "  --font-size TEXT, --dy TEXT        type TEXT into the lyric font size or dy field\n"
    "  --about                            click \"About...\"\n"
    "  --cancel                           close the options dialog with Cancel (default: OK)\n"
    "  --show-dialog                      print the options dialog as it opened\n"
    "  -o, --output PATH                  the path typed into the save dialog (default: the\n"
    "                                     proposed name, beside the score file; standard output\n"
    "                                     for a score read from standard input); a folder gets\n"
    "                                     the proposed name inside it; - is standard output\n"
    "  --force                            with --interactive: answer yes when asked whether to\n"
    "                                     replace a file\n"
    "  --cancel-save                      cancel the save dialog\n"
    "  --interactive                      show both dialogs in the terminal and ask\n"
    "A score file - is standard input. For the whole run:\n"
    "  -q, --quiet                        show only failures, no warnings about the score files\n"
    "  -v, --verbose                      also name every export that ran\n"
    "  -h, --help (on Windows also /?), --version\n"
    "\n"
    "An export that succeeds says nothing but its warnings. An existing file is replaced, but only\n"
    "by a complete new one, when its export succeeded; a device or FIFO is written into.\n"
    "\n"
    "Examples:\n"
    "  kelvane-host song.musicxml                 writes song.gmn beside song.musicxml\n"
    "  kelvane-host song.json --no-comments -o -  the GUIDO text on standard output\n"
    "  kelvane-host - <song.musicxml >song.gmn    the score from standard input\n"
    "  kelvane-host song.json -o out/             writes out/song.gmn, replacing an earlier one\n"
    "  kelvane-host a.json -o a.gmn --then b.json -o b.gmn   two exports, one plug-in session\n"
    "\n"
    "Exit status: 0 every export ran, 1 one was cancelled, 2 bad input or failed output (command\n"
    "line, score file, plug-in file, output path, a file that could not be written), 3 the plug-in\n"
    "broke the host interface; the largest one counts.\n";

namespace {

struct CheckBoxOption {
    const char* name;
    int controlId;
};

// Names stand without their dashes because checkBoxAction builds both forms from them: "lyrics"
// serves --lyrics and --no-lyrics. A new row is enough to make another check box settable.
constexpr CheckBoxOption checkBoxOptions[] = {
    {"beaming", optionsDialog::beaming},
    {"comments", optionsDialog::comments},
    {"staff-numbers", optionsDialog::staffNumbersAndBars},
    {"debug-info", optionsDialog::debugInfo},
    {"line-breaks", optionsDialog::lineBreaks},
    {"lyrics", optionsDialog::lyrics},
};

// Returns nothing for an argument that is no check box option, which lets take go on to its other
// cases. The action carries the wanted state rather than a click, so the outcome does not depend
// on how the plug-in first sets the box.
std::optional<DialogAction> checkBoxAction(const std::string& argument) {
    for (const CheckBoxOption& option : checkBoxOptions) {
        if (argument == std::string("--") + option.name) {
            return DialogAction{DialogAction::Kind::setCheck, option.controlId, true, ""};
        }
        if (argument == std::string("--no-") + option.name) {
            return DialogAction{DialogAction::Kind::setCheck, option.controlId, false, ""};
        }
    }
    return std::nullopt;
}

// "/?", the help option of Windows programs; elsewhere a path like any other.
bool isWindowsHelp(const std::string& argument) {
#ifdef _WIN32
    return argument == "/?";
#else
    (void)argument;
    return false;
#endif
}

class Parser {
public:
    Parser(const std::vector<std::string>& arguments, const std::string& defaultPlugin)
        : arguments_(arguments) {
        result_.settings.pluginPath = defaultPlugin;
        // One request exists from the start, so exports.back() is valid before any --then is seen.
        result_.settings.exports.emplace_back();
    }

    CommandLineResult run() {
        // The index moves on before take runs, so next_ already points at a possible value for the
        // option. The first error, --help or --version ends the walk, and what follows is not
        // looked at.
        while (next_ < arguments_.size() && result_.error.empty() && !result_.help && !result_.version) {
            take(arguments_[next_++]);
        }
        if (result_.error.empty() && !result_.help && !result_.version) {
            finish();
        }
        return result_;
    }

private:
    void take(const std::string& argument) {
        ExportRequest& request = result_.settings.exports.back();
        if (std::optional<DialogAction> action = checkBoxAction(argument)) {
            request.dialogActions.push_back(*action);
        } else if (argument == "--font-size" || argument == "--dy") {
            typeInto(argument == "--dy" ? optionsDialog::dy : optionsDialog::fontSize, argument);
        } else if (argument == "--about") {
            request.dialogActions.push_back({DialogAction::Kind::click, optionsDialog::about, false, ""});
        } else if (argument == "--cancel") {
            request.cancelDialog = true;
        } else if (argument == "--show-dialog") {
            request.showDialog = true;
        } else if (argument == "--output" || argument == "-o") {
            request.output = value(argument);
        } else if (argument == "--force") {
            request.force = true;
        } else if (argument == "--cancel-save") {
            request.cancelSave = true;
        } else if (argument == "--interactive") {
            request.interactive = true;
        } else if (argument == "--then") {
            result_.settings.exports.emplace_back();
        } else if (argument == "--plugin") {
            plugin(value(argument));
        } else if (argument == "--quiet" || argument == "-q") {
            setVerbosity(Verbosity::quiet);
        } else if (argument == "--verbose" || argument == "-v") {
            setVerbosity(Verbosity::verbose);
        } else if (argument == "--help" || argument == "-h" || isWindowsHelp(argument)) {
            result_.help = true;
        } else if (argument == "--version") {
            result_.version = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            result_.error = "unknown option " + argument;
        } else if (!request.scorePath.empty()) {
            result_.error = "two score files in one export (" + request.scorePath + ", " + argument +
                            "); separate exports with --then";
        } else {
            request.scorePath = argument;
        }
    }

    // Takes the next argument whatever it looks like, so "-o --force" makes "--force" the output
    // path. At the end of the list it sets the error and returns an empty string, which callers
    // may store because run then stops.
    std::string value(const std::string& option) {
        if (next_ >= arguments_.size()) {
            result_.error = option + " needs a value";
            return std::string();
        }
        return arguments_[next_++];
    }

    void typeInto(int controlId, const std::string& option) {
        const std::string text = value(option);
        // Both dereferences rely on the options dialog and its two edit fields being in the
        // template; a control id passed here must exist there.
        const DialogControl& field = *findControl(*findDialogTemplate(optionsDialog::resourceId), controlId);
        // Text the field would alter is refused instead of being shortened silently: "12pt" in the
        // font size field would become "12", so it is an error. The dy field is not limited to
        // digits and takes any text. The test on error keeps the message about a missing value.
        if (result_.error.empty() && DialogRunner::accepted(field, text) != text) {
            result_.error = option + " takes digits only: " + text;
        }
        result_.settings.exports.back().dialogActions.push_back(
            {DialogAction::Kind::type, controlId, false, text});
    }

    void setVerbosity(Verbosity verbosity) {
        Verbosity& current = result_.settings.verbosity;
        if (current != Verbosity::normal && current != verbosity) {
            result_.error = "--quiet and --verbose cannot be used together";
        }
        current = verbosity;
    }

    void plugin(const std::string& path) {
        // The plug-in belongs to the whole run and not to one export, so a second --plugin is an
        // error even after --then.
        if (pluginGiven_) {
            result_.error = "--plugin may be given once";
        }
        pluginGiven_ = true;
        result_.settings.pluginPath = path;
    }

    void finish() {
        std::string score;
        for (ExportRequest& request : result_.settings.exports) {
            if (request.scorePath.empty()) {
                request.scorePath = score;
            }
            if (request.scorePath.empty()) {
                result_.error = "no score file given";
                return;
            }
            if (request.interactive && (request.cancelDialog || request.cancelSave)) {
                result_.error =
                    "--interactive leaves cancelling to the user; leave out --cancel and --cancel-save";
                return;
            }
            // A score read from standard input goes to standard output unless the request names a
            // path: there is no folder to save beside.
            if (request.scorePath == standardInputName && !request.output) {
                request.output = standardOutputName;
            }
            score = request.scorePath;
        }
    }

    const std::vector<std::string>& arguments_;
    // Index of the first argument not yet consumed; both run and value advance it.
    std::size_t next_ = 0;
    bool pluginGiven_ = false;
    CommandLineResult result_;
};

} // namespace

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::string& defaultPlugin) {
    return Parser(arguments, defaultPlugin).run();
}

} // namespace kelvane::host
