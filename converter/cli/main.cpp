// The vostrel program: converts one MuseData file into one GUIDO file through libvostrel.
#include "CliArguments.h"
#include "TemporaryLog.h"

#include "vostrel/vostrel.h"

#include <cstdio>

namespace {

int convert(std::vector<char*>& arguments, const char* logPath) {
    return vostrun(static_cast<int>(arguments.size()), arguments.data(), logPath) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    CliArguments arguments = parseCliArguments(argc, argv);
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "vostrel: %s (see vostrel --help)\n", arguments.error.c_str());
        return 1;
    }
    if (arguments.help) {
        std::fputs(cliHelpText(), stdout);
        return 0;
    }
    if (arguments.hasLogPath)
        return convert(arguments.libraryArguments, arguments.logPath.c_str());
    const TemporaryLog log;
    if (log.path().empty()) {
        std::fprintf(stderr, "vostrel: cannot create a temporary log file\n");
        return 1;
    }
    const int status = convert(arguments.libraryArguments, log.path().c_str());
    log.copyTo(stderr);
    return status;
}
