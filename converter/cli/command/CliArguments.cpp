#include "CliArguments.h"

#include "files/OutputTarget.h"
#include "files/PathText.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace vostrel::cli {

namespace {

// The output file of the library when no option names one.
const char defaultOutputPath[] = "a.out.gmn";

const char severalInputs[] =
    "several input files given; for one GUIDO file each: vostrel --batch OUTDIR INPUT...; for one score of "
    "their parts: vostrel --score OUT.gmn INPUT...";
const char optionsText[] =
    "the conversion options are bs, bm, ba, bn, pt+, pt-, pm+, pm-, s+, s-, w+, w-, e+, e- and oFILE";

// The converter options as the help text spells them. In batch mode an argument is an option only
// when it is spelled exactly so; anything else is an input, so that a file named "bach.msd" is never
// read as option ba.
bool isConverterOption(const std::string& argument) {
    static const char* const optionSpellings[] = {"bs",  "bm", "ba", "bn", "pt+", "pt-", "pm+",
                                                  "pm-", "s+", "s-", "w+", "w-",  "e+",  "e-"};
    return std::find(std::begin(optionSpellings), std::end(optionSpellings), argument) !=
           std::end(optionSpellings);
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

// Reads the program options (arguments beginning with a dash) wherever they stand and collects the
// other arguments in order.
class OptionReader {
public:
    OptionReader(int argc, char* argv[], CliArguments& arguments)
        : argc_(argc), argv_(argv), arguments_(arguments) {}

    std::vector<std::string> read() {
        std::vector<std::string> positionals;
        bool optionsEnded = false;
        for (i_ = 1; i_ < argc_ && arguments_.error.empty(); ++i_) {
            const std::string argument = argv_[i_];
            if (!optionsEnded && isWindowsHelp(argument))
                helpOrVersion(CliArguments::Mode::help);
            else if (optionsEnded || argument.size() < 2 || argument[0] != '-')
                positionals.push_back(argument);
            else if (argument == "--")
                optionsEnded = true;
            else
                readOption(argument);
        }
        return positionals;
    }

private:
    void readOption(const std::string& argument) {
        const std::size_t equals = argument.find('=');
        const bool longOption = argument.compare(0, 2, "--") == 0;
        const std::string name = longOption ? argument.substr(0, equals) : argument.substr(0, 2);
        // "--name=VALUE", "-oVALUE", or VALUE in the next argument.
        const bool attached = longOption ? equals != std::string::npos : argument.size() > 2;
        const std::string attachedValue = longOption ? argument.substr(equals + 1) : argument.substr(2);
        const auto value = [&](std::string& target) {
            if (attached) {
                target = attachedValue;
            } else if (i_ + 1 < argc_) {
                target = argv_[++i_];
            } else {
                arguments_.error = name + " needs a value";
                return false;
            }
            return true;
        };
        if (name == "--help" || name == "-h") {
            helpOrVersion(CliArguments::Mode::help);
        } else if (name == "--verbose" || name == "-v") {
            setVerbosity(Verbosity::verbose);
        } else if (name == "--quiet" || name == "-q") {
            setVerbosity(Verbosity::quiet);
        } else if (name == "--version") {
            helpOrVersion(CliArguments::Mode::version);
        } else if (name == "-o" || name == "--output") {
            arguments_.hasOutputPath = value(arguments_.outputPath);
        } else if (name == "--log") {
            arguments_.hasLogPath = value(arguments_.logPath);
        } else if (name == "--batch") {
            setMode(CliArguments::Mode::batch);
            if (attached || i_ + 1 < argc_)
                value(arguments_.outputDirectory);
        } else if (name == "--score") {
            setMode(CliArguments::Mode::score);
            if (attached || i_ + 1 < argc_)
                value(arguments_.scorePath);
        } else if (name == "--report") {
            arguments_.report = true;
        } else if (name == "--plain") {
            arguments_.plain = true;
        } else {
            arguments_.error = "unknown option " + argument;
        }
    }

    // Batch and score mode exclude each other.
    void setMode(CliArguments::Mode mode) {
        if (arguments_.mode == CliArguments::Mode::batch || arguments_.mode == CliArguments::Mode::score)
            arguments_.error = "--batch and --score cannot be used together";
        else if (arguments_.mode == CliArguments::Mode::convert)
            arguments_.mode = mode;
    }

    void setVerbosity(Verbosity verbosity) {
        if (arguments_.verbosity != Verbosity::normal && arguments_.verbosity != verbosity)
            arguments_.error = "--quiet and --verbose cannot be used together";
        arguments_.verbosity = verbosity;
    }

    void helpOrVersion(CliArguments::Mode mode) {
        if (arguments_.mode != CliArguments::Mode::help)
            arguments_.mode = mode;
    }

    int argc_;
    char** argv_;
    CliArguments& arguments_;
    int i_ = 1;
};

// Splits what is not a program option into the leading converter options and the inputs.
void parseInputList(const std::vector<std::string>& positionals, CliArguments& arguments) {
    auto input = positionals.begin();
    for (; input != positionals.end() && isConverterOption(*input); ++input)
        arguments.converterOptions.push_back(*input);
    arguments.inputs.assign(input, positionals.end());
}

void parseBatchArguments(const std::vector<std::string>& positionals, CliArguments& arguments) {
    parseInputList(positionals, arguments);
    if (arguments.outputDirectory.empty() || isConverterOption(arguments.outputDirectory))
        arguments.error = "--batch needs an output folder: vostrel --batch OUTDIR [OPTION...] INPUT...";
    else if (arguments.hasLogPath)
        arguments.error = "--log cannot be used with --batch: each file's log goes into the output folder";
    else if (arguments.hasOutputPath)
        arguments.error = "-o cannot be used with --batch: every output is named after its input";
    else if (arguments.inputs.empty())
        arguments.error = "--batch needs at least one INPUT file or folder";
}

void parseScoreArguments(const std::vector<std::string>& positionals, CliArguments& arguments) {
    parseInputList(positionals, arguments);
    if (arguments.scorePath.empty() || isConverterOption(arguments.scorePath))
        arguments.error = "--score needs an output file: vostrel --score OUT.gmn [OPTION...] INPUT...";
    else if (arguments.hasOutputPath)
        arguments.error = "-o cannot be used with --score: the score is written to OUT.gmn";
    else if (arguments.inputs.empty())
        arguments.error = "--score needs at least one INPUT file";
}

// An argument of the conversion's command line that is meant as a file: it names one that exists (a
// word that reads as option o too, such as "op1.msd"), or standard input.
bool isFileName(const std::string& argument) {
    std::error_code error;
    return argument == standardStreamName || std::filesystem::exists(pathFromText(argument), error);
}

// The library's arguments: options, the input last. Option o names the output like -o does. Every
// other argument must be a conversion option as the help text spells it: several inputs, or a word
// that is no option, are refused rather than left to the library, which would skip them.
void parseConversionArguments(const std::vector<std::string>& positionals, CliArguments& arguments) {
    if (positionals.empty()) {
        arguments.error = "no INPUT file given";
        return;
    }
    arguments.input = positionals.back();
    bool libraryOutput = false;
    for (auto option = positionals.begin(); option + 1 < positionals.end(); ++option) {
        if (isConverterOption(*option)) {
            arguments.converterOptions.push_back(*option);
            continue;
        }
        if (isFileName(*option)) {
            arguments.error = severalInputs;
            return;
        }
        if (option->empty() || (*option)[0] != 'o') {
            arguments.error = "\"" + *option + "\" is no option and no file; " + optionsText;
            return;
        }
        if (arguments.hasOutputPath && !libraryOutput) {
            arguments.error = "the output file is named twice, with -o and with option o";
            return;
        }
        libraryOutput = true;
        arguments.hasOutputPath = true;
        arguments.outputPath = option->substr(1);
    }
    if (!arguments.hasOutputPath)
        arguments.outputPath = defaultOutputPath;
    if (arguments.outputPath.empty())
        arguments.error = "the output file name is empty";
}

} // namespace

CliArguments parseCliArguments(int argc, char* argv[]) {
    CliArguments arguments;
    if (argc < 2) {
        arguments.mode = CliArguments::Mode::usage;
        return arguments;
    }
    const std::vector<std::string> positionals = OptionReader(argc, argv, arguments).read();
    if (!arguments.error.empty())
        return arguments;
    if (arguments.report && arguments.mode != CliArguments::Mode::batch)
        arguments.error = "--report belongs to --batch";
    else if (arguments.mode == CliArguments::Mode::batch)
        parseBatchArguments(positionals, arguments);
    else if (arguments.mode == CliArguments::Mode::score)
        parseScoreArguments(positionals, arguments);
    else if (arguments.mode == CliArguments::Mode::convert)
        parseConversionArguments(positionals, arguments);
    // The program writes the edition's marks unless told not to; an e+ or e- of the command line,
    // read after this one, has the last word.
    arguments.converterOptions.insert(arguments.converterOptions.begin(), arguments.plain ? "e-" : "e+");
    return arguments;
}

Status usableInput(const std::string& input) {
    std::error_code error;
    if (input != standardStreamName && std::filesystem::is_directory(pathFromText(input), error))
        return Status::failure(
            input + " is a folder; to convert the MuseData files in it: vostrel --batch OUTDIR " + input);
    return {};
}

const char* cliUsageText() {
    return R"(usage: vostrel [-o OUTPUT] [--log FILE] [OPTION...] INPUT
       vostrel [--log FILE] --score OUT.gmn [OPTION...] INPUT...
       vostrel --batch OUTDIR [--report] [OPTION...] INPUT...
       vostrel --help | --version
)";
}

const char* cliHelpText() {
    return R"(usage: vostrel [-o OUTPUT] [--log FILE] [OPTION...] INPUT
       vostrel [--log FILE] --score OUT.gmn [OPTION...] INPUT...
       vostrel --batch OUTDIR [--report] [OPTION...] INPUT...

Converts the MuseData file INPUT ("-": standard input) into one GUIDO Music Notation file. With
--score, joins the parts of the INPUT files into one score; with --batch, converts many files into
one folder (see below). A run that succeeds says nothing but the warnings of its conversions.

Options of the program (anywhere on the command line; "--" ends them, for an INPUT that begins
with a dash):
  -o, --output FILE   write the GUIDO file to FILE (default: a.out.gmn); "-" is standard output
  --log FILE          write the conversion log to FILE
  -v, --verbose       show the log on standard error (when it has no file)
  -q, --quiet         show only failures, no warnings
  --score OUT.gmn     score mode: join the parts of the INPUT files into one GUIDO score
  --batch OUTDIR      batch mode: convert every INPUT into the folder OUTDIR
  --report            with --batch: also write the page OUTDIR/index.html
  --plain             write only what the converter defines, without the edition's marks (option e-)
  -h, --help          show this text (on Windows also /?)
  --version           show the program's version
A value may also be attached: --output=FILE, --log=FILE, -oFILE. Several INPUT files, or a word
that is no conversion option, are refused: --batch and --score convert several files.

Conversion options have no leading dash: an option is one argument, its letter and its value
written together without a blank. The last argument is always the input file, everything before
it an option; unknown options are named in the log and skipped.
  oFILE       write the GUIDO file to FILE, like -o FILE
  bs          beams from the beam codes, each group of nested beams opened and closed once (default)
  bm          beams from the beam codes, one begin and one end per beam level
  ba          automatic beaming; the beam codes are ignored
  bn          no beams; the beam codes are ignored
  pt+ | pt-   a comment banner before every subtrack (default pt+)
  pm+ | pm-   a new line after every bar line (default pm+)
  s+  | s-    hold clef, key and meter back until the next event (default s+)
  w+  | w-    accepted and stored; changes nothing
  e+  | e-    also write what the edition marks beside the notes: repeats, endings, double and final
              bars, dynamics, hairpins, words, tempo, ornaments, articulations, figured bass; the
              program writes them unless --plain or e- is given

Files: an existing GUIDO file (or log) is replaced, but only by a complete new one: the text is written
to a temporary file beside it and put in its place at the end, so a failure or a kill leaves the old
file as it was; SIGTERM and SIGINT remove a temporary file that has a name (NAME.XXXXXX). A device,
a FIFO or a link to one is written directly, never replaced. An output or log that is the input file
is refused before anything is written.

Exit status: 0 when the GUIDO file was written completely, 1 when the conversion failed (the last
line on standard error names the input file, the line and column where known, and the reason; a
file in which no note, rest or bar line is found fails with "no MuseData music found"), 2 on bad
usage. Warnings read "vostrel: FILE:LINE: warning: TEXT"; control characters in names are shown
as \xHH.

Examples:
  vostrel -o sonata.gmn sonata.msd       writes sonata.gmn; says nothing unless it warns or fails
  vostrel -v -o sonata.gmn sonata.msd    the same, the log on standard error
  vostrel sonata.msd -o - | less         the GUIDO text on standard output
  vostrel --log run.log bm pt- -o x.gmn in.msd
                                         one \beamBegin per beam level, no banners, log in run.log
  vostrel osonata.gmn sonata.msd         the library's own spelling of -o sonata.gmn

Score mode: vostrel [--log FILE] --score OUT.gmn [OPTION...] INPUT...
  Every part of the INPUT files, in order (a file published with several parts gives all of
  them), is converted on its own, exactly as a single conversion would; the parts' sequences are
  then joined into one GUIDO score: each part's staves are numbered after those of the parts
  before it, its first sequence names its instrument (\instr), and the first sequence of the
  score carries the title and composer (\title, \composer) from the MuseData header. The parts'
  logs go to the log, one after the other. When a part fails, no score is written and the message
  names the part. The conversion options come right after OUT.gmn, spelled exactly as listed
  above. OUT.gmn "-" is standard output, an INPUT "-" standard input. Exits with 0 when the score
  was written, 1 when not, and 2 on bad usage.

Batch mode: vostrel --batch OUTDIR [--report] [OPTION...] INPUT...
  OUTDIR is created when missing. Each INPUT is a MuseData file (any name), or a folder that is
  searched, with its subfolders, for files ending in .msd (not .md, the ending of README files:
  name such files directly); the files are converted in sorted order, each once. A file named
  directly, NAME.msd, gives OUTDIR/NAME.gmn and its log OUTDIR/NAME.log; a file found in a folder
  keeps its place below that folder: FOLDER/SUB/NAME.msd gives OUTDIR/SUB/NAME.gmn. A file
  published with several parts (the parts separated by lines "/eof", the file ending with "//") is
  cut into its parts, and part NN gives NAME-pNN.gmn and NAME-pNN.log; what follows the final "//"
  is the work's trailer of reference records, no part. A part without music (no note, rest or bar
  line: a part that only assigns MIDI channels) is reported as "no music", gets no GUIDO file and is
  no failure. When every part converted, their score (see score mode) is written as NAME.gmn and
  reported after them.
  The conversion options come right after OUTDIR, spelled exactly as listed above, and apply to
  every file; option o is refused, since every output is named after its input.
  Files in OUTDIR are replaced like the output of a single conversion: only by a complete new
  file. A conversion that fails leaves an earlier run's GUIDO file as it was (its log is new).
  With --quiet, only the failures and the counts are shown; with --verbose, every log also goes to
  standard error.
  On a terminal, a line counts the files as they are converted and failures stay on the screen;
  otherwise each GUIDO file gets a line, "ok" or "failed", its path and, for a failure, the
  reason. At the end, a summary: every failed file with its reason, the warnings of all logs
  counted by message, and the counts.
  Exits with 0 when every file converted, 1 when any failed, and 2 on bad usage (no OUTDIR, no
  INPUT, an INPUT that does not exist, OUTDIR cannot be created).
  With --report, the run also writes the page OUTDIR/index.html, which opens in a browser from the
  file system: a row per GUIDO file (single files, parts and scores) with its status, its warnings
  counted by message, links to the GUIDO file and its log, and a thumbnail of its first page that
  links to its pages; failures first, with their reasons. The pictures (NAME-1.svg, ... and
  NAME-thumbnail.png beside NAME.gmn) are drawn by gmn2svg, taken from the program's own folder
  or else from the PATH (on Windows gmn2svg.mjs beside the program, run by node.exe); a line on a
  terminal counts the files drawn, and its messages go to OUTDIR/gmn2svg.log. A report that cannot
  be written, or a renderer that cannot be started or ends abnormally, makes the exit status 1.

Score examples:
  vostrel --score sonata.gmn corelli-op1n01-01.msd
                                          the six parts of a published file as one score
  vostrel --score quartet.gmn p1.msd p2.msd p3.msd p4.msd
                                          four part files, in this order

Batch examples:
  vostrel --batch out scores/             every .msd file under scores/, into out/ (subfolders kept)
  vostrel --batch out bm pt- a.msd b.md   two files, both with options bm and pt-
  vostrel --batch gmn corelli-op1n01-01.msd
                                          a score of six parts: gmn/corelli-op1n01-01-p01.gmn
                                          to gmn/corelli-op1n01-01-p06.gmn, each with its .log,
                                          and their score gmn/corelli-op1n01-01.gmn
)";
}

} // namespace vostrel::cli
