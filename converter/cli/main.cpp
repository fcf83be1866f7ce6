// The vostrel program: converts one MuseData file into one GUIDO file through libvostrel; joins the
// parts of a work into one score; or, in batch mode, converts many files into one folder.
#include "Console.h"
#include "ExitStatus.h"
#include "batch/BatchMode.h"
#include "command/CliArguments.h"
#include "files/SignalCleanup.h"
#include "score/ScoreConversion.h"
#include "single/SingleConversion.h"

#include <cstdio>
#include <new>

namespace {

using namespace vostrel::cli;

int run(const CliArguments& arguments, const char* program, const Console& console) {
    switch (arguments.mode) {
    case CliArguments::Mode::usage:
        std::fputs(cliUsageText(), stderr);
        return exitUsageError;
    case CliArguments::Mode::help:
        std::fputs(cliHelpText(), stdout);
        return exitSucceeded;
    case CliArguments::Mode::version:
        std::printf("vostrel %s\n", VOSTREL_VERSION);
        return exitSucceeded;
    case CliArguments::Mode::batch:
        return convertBatch(arguments, program, console);
    case CliArguments::Mode::score:
        return convertScore(arguments, console);
    case CliArguments::Mode::convert:
        break;
    }
    return convertSingleFile(arguments, console);
}

} // namespace

int main(int argc, char* argv[]) {
    installSignalCleanup();
    try {
        const CliArguments arguments = parseCliArguments(argc, argv);
        const Console console(arguments.verbosity);
        if (!arguments.error.empty()) {
            console.error(arguments.error + " (see vostrel --help)");
            return exitUsageError;
        }
        return run(arguments, argv[0], console);
    } catch (const std::bad_alloc&) {
        std::fputs("vostrel: out of memory\n", stderr);
        return exitFailed;
    }
}
