#include "CliArguments.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The converter options as the help text spells them. In batch mode an argument is an option only
// when it is spelled exactly so; anything else is an input, so that a file named "bach.msd" is never
// read as option ba.
bool isConverterOption(const std::string& argument) {
    static const char* const kOptions[] = {"bs",  "bm",  "ba", "bn", "pt+", "pt-",
                                           "pm+", "pm-", "s+", "s-", "w+",  "w-"};
    return std::find(std::begin(kOptions), std::end(kOptions), argument) != std::end(kOptions);
}

// Splits what follows "--batch OUTDIR" into the leading converter options and the inputs.
void parseBatchArguments(int first, int argc, char* argv[], CliArguments& arguments) {
    int i = first;
    for (; i < argc && isConverterOption(argv[i]); ++i)
        arguments.converterOptions.push_back(argv[i]);
    for (; i < argc; ++i)
        arguments.inputs.push_back(argv[i]);
    if (arguments.outputDirectory.empty() || isConverterOption(arguments.outputDirectory))
        arguments.error = "--batch needs an output folder: vostrel --batch OUTDIR [OPTION...] INPUT...";
    else if (arguments.hasLogPath)
        arguments.error = "--log cannot be used with --batch: each file's log goes into the output folder";
    else if (arguments.inputs.empty())
        arguments.error = "--batch needs at least one INPUT file or folder";
}

} // namespace

CliArguments parseCliArguments(int argc, char* argv[]) {
    CliArguments arguments;
    arguments.libraryArguments.push_back(argv[0]);
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            arguments.help = true;
        } else if (std::strcmp(argv[i], "--log") == 0) {
            if (i + 1 == argc) {
                arguments.error = "--log needs a file name";
                break;
            }
            arguments.hasLogPath = true;
            arguments.logPath = argv[++i];
        } else if (std::strcmp(argv[i], "--batch") == 0) {
            arguments.batch = true;
            if (i + 1 < argc)
                arguments.outputDirectory = argv[++i];
            parseBatchArguments(i + 1, argc, argv, arguments);
            return arguments;
        } else {
            break;
        }
    }
    for (; i < argc; ++i)
        arguments.libraryArguments.push_back(argv[i]);
    return arguments;
}

const char* cliHelpText() {
    return R"(usage: vostrel [--log FILE] [OPTION...] INPUT
       vostrel --batch OUTDIR [OPTION...] INPUT...

Converts the MuseData file INPUT into one GUIDO Music Notation file and exits with 0 when the
GUIDO file was written completely, 1 otherwise. With --batch, converts many files (see below).

Options of the program (first on the command line):
  --log FILE      write the conversion log to FILE (default: the log is copied to standard error)
  --batch OUTDIR  batch mode: convert every INPUT into the folder OUTDIR
  --help          show this text

Conversion options come next. They have no leading dash: an option is one argument, its letter and
its value written together without a blank. The last argument is always the input file, everything
before it an option; unknown options are named in the log and skipped.
  oFILE       write the GUIDO file to FILE (default: a.out.gmn in the current directory)
  bs          beams from the beam codes, each group of nested beams opened and closed once (default)
  bm          beams from the beam codes, one begin and one end per beam level
  ba          automatic beaming; the beam codes are ignored
  bn          no beams; the beam codes are ignored
  pt+ | pt-   a comment banner before every subtrack (default pt+)
  pm+ | pm-   a new line after every bar line (default pm+)
  s+  | s-    hold clef, key and meter back until the next event (default s+)
  w+  | w-    accepted and stored; changes nothing

Examples:
  vostrel sonata.msd                      writes a.out.gmn, log on standard error
  vostrel osonata.gmn sonata.msd          writes sonata.gmn
  vostrel --log run.log bm pt- ox.gmn in.msd
                                          one \beamBegin per beam level, no banners, log in run.log

Batch mode: vostrel --batch OUTDIR [OPTION...] INPUT...
  OUTDIR is created when missing. Each INPUT is a MuseData file (any name), or a folder that is
  searched, with its subfolders, for files ending in .msd (not .md, the ending of README files:
  name such files directly); the files are converted in sorted order, each once. The file
  NAME.msd gives OUTDIR/NAME.gmn and its log OUTDIR/NAME.log. A file published with several
  parts (the parts separated by lines "/eof", the file ending with "//") is cut into its parts,
  and part NN gives OUTDIR/NAME-pNN.gmn and OUTDIR/NAME-pNN.log; while a part is converted it is
  held in OUTDIR/NAME-pNN.msd.tmp.
  The conversion options come right after OUTDIR, spelled exactly as listed above, and apply to
  every file; option o is refused, since every output is named after its input.
  Prints one line per GUIDO file: "ok" or "failed", its path and, for a failure, the error line
  of its log; then a summary. Exits with 0 when every file converted, 1 when any failed, and 2
  on bad usage (no OUTDIR, no INPUT, an INPUT that does not exist, OUTDIR cannot be created).

Batch examples:
  vostrel --batch out scores/             every .msd file under scores/, into out/
  vostrel --batch out bm pt- a.msd b.md   two files, both with options bm and pt-
  vostrel --batch gmn corelli-op1n01-01.msd
                                          a score of six parts: gmn/corelli-op1n01-01-p01.gmn
                                          to gmn/corelli-op1n01-01-p06.gmn, each with its .log
)";
}
