#include "CliArguments.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The converter options as the help text spells them. In batch mode an argument is an option only
// when it is spelled exactly so; anything else is an input, so that a file named "bach.msd" is never
// read as option ba.
bool isConverterOption(const std::string& argument) {
    // Keep this in step with the option list in cliHelpText, which promises that batch and score
    // mode take exactly these spellings. Option o is absent, so in those modes an argument such as
    // ox.gmn counts as an input.
    static const char* const kOptions[] = {"bs",  "bm",  "ba", "bn", "pt+", "pt-",
                                           "pm+", "pm-", "s+", "s-", "w+",  "w-"};
    // The array holds C strings but the value sought is a std::string, so find compares characters
    // and not pointers.
    return std::find(std::begin(kOptions), std::end(kOptions), argument) != std::end(kOptions);
}

// Splits what follows "--batch OUTDIR" or "--score OUT.gmn" into the leading converter options and
// the inputs.
void parseInputList(int first, int argc, char* argv[], CliArguments& arguments) {
    int i = first;
    for (; i < argc && isConverterOption(argv[i]); ++i)
        arguments.converterOptions.push_back(argv[i]);
    for (; i < argc; ++i)
        arguments.inputs.push_back(argv[i]);
}

void checkBatchArguments(CliArguments& arguments) {
    if (arguments.outputDirectory.empty() || isConverterOption(arguments.outputDirectory))
        arguments.error = "--batch needs an output folder: vostrel --batch OUTDIR [OPTION...] INPUT...";
    else if (arguments.hasLogPath)
        arguments.error = "--log cannot be used with --batch: each file's log goes into the output folder";
    else if (arguments.inputs.empty())
        arguments.error = "--batch needs at least one INPUT file or folder";
}

void checkScoreArguments(CliArguments& arguments) {
    if (arguments.scorePath.empty() || isConverterOption(arguments.scorePath))
        arguments.error = "--score needs an output file: vostrel --score OUT.gmn [OPTION...] INPUT...";
    else if (arguments.inputs.empty())
        arguments.error = "--score needs at least one INPUT file";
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
            if (i + 1 < argc && std::strcmp(argv[i + 1], "--report") == 0) {
                arguments.report = true;
                ++i;
            }
            parseInputList(i + 1, argc, argv, arguments);
            checkBatchArguments(arguments);
            return arguments;
        } else if (std::strcmp(argv[i], "--score") == 0) {
            arguments.score = true;
            if (i + 1 < argc)
                arguments.scorePath = argv[++i];
            parseInputList(i + 1, argc, argv, arguments);
            checkScoreArguments(arguments);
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
       vostrel [--log FILE] --score OUT.gmn [OPTION...] INPUT...
       vostrel --batch OUTDIR [--report] [OPTION...] INPUT...

Converts the MuseData file INPUT into one GUIDO Music Notation file and exits with 0 when the
GUIDO file was written completely, 1 otherwise. With --batch, converts many files (see below).

Options of the program (first on the command line):
  --log FILE      write the conversion log to FILE (default: the log is copied to standard error)
  --score OUT.gmn score mode: join the parts of the INPUT files into one GUIDO score (see below)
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

Score mode: vostrel [--log FILE] --score OUT.gmn [OPTION...] INPUT...
  Every part of the INPUT files, in order (a file published with several parts gives all of
  them), is converted on its own, exactly as a single conversion would; the parts' sequences are
  then joined into one GUIDO score: each part's staves are numbered after those of the parts
  before it, its first sequence names its instrument (\instr), and the first sequence of the
  score carries the title and composer (\title, \composer) from the MuseData header. The parts'
  logs go to the log, one after the other. When a part fails, no score is written and the message
  names the part. The conversion options come right after OUT.gmn, spelled exactly as listed
  above. Exits with 0 when the score was written, 1 when not, and 2 on bad usage.
  A file of one part is read as it is; part N of a multi-part file is held in OUT.gmn.pN.msd.tmp
  while it is converted. Each part's GUIDO file passes through OUT.gmn.part.gmn.tmp.

Batch mode: vostrel --batch OUTDIR [--report] [OPTION...] INPUT...
  OUTDIR is created when missing. Each INPUT is a MuseData file (any name), or a folder that is
  searched, with its subfolders, for files ending in .msd (not .md, the ending of README files:
  name such files directly); the files are converted in sorted order, each once. The file
  NAME.msd gives OUTDIR/NAME.gmn and its log OUTDIR/NAME.log. A file published with several
  parts (the parts separated by lines "/eof", the file ending with "//") is cut into its parts,
  and part NN gives OUTDIR/NAME-pNN.gmn and OUTDIR/NAME-pNN.log; while a part is converted it is
  held in OUTDIR/NAME-pNN.msd.tmp. When every part converted, their score (see score mode) is
  written as OUTDIR/NAME.gmn and reported after them.
  The conversion options come right after OUTDIR, spelled exactly as listed above, and apply to
  every file; option o is refused, since every output is named after its input.
  Prints one line per GUIDO file: "ok" or "failed", its path and, for a failure, the error line
  of its log; then a summary. Exits with 0 when every file converted, 1 when any failed, and 2
  on bad usage (no OUTDIR, no INPUT, an INPUT that does not exist, OUTDIR cannot be created).
  With --report, the run also writes the page OUTDIR/index.html, which opens in a browser from the
  file system: a row per GUIDO file (single files, parts and scores) with its status, its warnings
  counted by message, links to the GUIDO file and its log, and a picture of its first page. The
  pictures (NAME-1.svg beside NAME.gmn) are drawn by gmn2svg, taken from the program's own folder
  or else from the PATH; its complaints go to OUTDIR/gmn2svg.log. A report that cannot be written
  makes the exit status 1.

Score examples:
  vostrel --score sonata.gmn corelli-op1n01-01.msd
                                          the six parts of a published file as one score
  vostrel --score quartet.gmn p1.msd p2.msd p3.msd p4.msd
                                          four part files, in this order

Batch examples:
  vostrel --batch out scores/             every .msd file under scores/, into out/
  vostrel --batch out bm pt- a.msd b.md   two files, both with options bm and pt-
  vostrel --batch gmn corelli-op1n01-01.msd
                                          a score of six parts: gmn/corelli-op1n01-01-p01.gmn
                                          to gmn/corelli-op1n01-01-p06.gmn, each with its .log,
                                          and their score gmn/corelli-op1n01-01.gmn
)";
}
