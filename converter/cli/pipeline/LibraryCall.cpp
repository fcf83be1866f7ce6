#include "LibraryCall.h"

#include "vostrel/vostrel.h"

namespace vostrel::cli {

bool convertWithLibrary(const std::vector<std::string>& converterOptions, const std::string& output,
                        const std::string& input, const std::string& logPath) {
    std::vector<std::string> arguments{"vostrel"};
    arguments.insert(arguments.end(), converterOptions.begin(), converterOptions.end());
    arguments.push_back("o" + output);
    arguments.push_back(input);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    return vostrun(static_cast<int>(argv.size()), argv.data(), logPath.c_str()) == 0;
}

} // namespace vostrel::cli
