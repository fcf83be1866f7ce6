#include "CliArguments.h"

#include <cstring>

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

Converts the MuseData file INPUT into one GUIDO Music Notation file and exits with 0 when the
GUIDO file was written completely, 1 otherwise.

Options of the program (first on the command line):
  --log FILE  write the conversion log to FILE (default: the log is copied to standard error)
  --help      show this text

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
)";
}
