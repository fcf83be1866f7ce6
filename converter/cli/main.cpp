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
    case CliArguments::Mode::Usage:
        std::fputs(cliUsageText(), stderr);
        return kUsageError;
    case CliArguments::Mode::Help:
        std::fputs(cliHelpText(), stdout);
        return kSucceeded;
    case CliArguments::Mode::Version:
        std::printf("vostrel %s\n", VOSTREL_VERSION);
        return kSucceeded;
    case CliArguments::Mode::Batch:
        return convertBatch(arguments, program, console);
    case CliArguments::Mode::Score:
        return convertScore(arguments, console);
    case CliArguments::Mode::Convert:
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
            return kUsageError;
        }
        return run(arguments, argv[0], console);
    } catch (const std::bad_alloc&) {
        std::fputs("vostrel: out of memory\n", stderr);
        return kFailed;
    }
}
