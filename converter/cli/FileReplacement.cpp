/*
 * Takes an OutputTarget through its required order: prepare creates the temporary file that
 * temporaryPath names, and commit follows only a complete write.
 */
#include "FileReplacement.h"

#include "FileAccess.h"
#include "OutputTarget.h"

std::string replaceFile(const std::filesystem::path& path, std::string_view contents) {
    OutputTarget target(path.string());
    const std::string problem = target.prepare();
    if (!problem.empty())
        return problem;
    if (!writeWholeFile(target.temporaryPath(), std::string(contents)))
        return "cannot write " + target.temporaryPath() + ": " + lastErrorText();
    return target.commit();
}
