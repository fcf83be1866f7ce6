#include "vostrel/vostrel.h"

#include "RunConversion.h"
#include "StandardOutputRedirect.h"

extern "C" VOSTREL_API int vostrun(int argc, char* const argv[], const char* logPath) {
    try {
        vostrel::StandardOutputRedirect log(logPath);
        if (!log.isOpen())
            return -1;
        return vostrel::runConversion(argc, argv);
    } catch (...) {
        // Running out of memory for list nodes or texts ends the run like any other failure; no
        // exception may cross into a C caller.
        return -1;
    }
}
