#include "LibraryCall.h"

#include "vostrel/vostrel.h"

#include <fstream>
#include <sstream>

bool convertWithLibrary(const std::vector<std::string>& converterOptions, const std::string& output,
                        const std::string& input, const std::string& logPath) {
    std::vector<std::string> arguments{"vostrel"};
    arguments.insert(arguments.end(), converterOptions.begin(), converterOptions.end());
    arguments.push_back("o" + output);
    arguments.push_back(input);
    // Pointers are taken only once arguments is complete, since growing it could move the strings.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    return vostrun(static_cast<int>(argv.size()), argv.data(), logPath.c_str()) == 0;
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The error is not always last: a reader that stops at an error adds "parsing of input file
// abborted" after it.
std::string problemInLog(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::string lastLine;
    std::string lastError;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        lastLine = line;
        if (line.rfind("ERROR", 0) == 0)
            lastError = line;
    }
    if (!lastError.empty())
        return lastError;
    return lastLine.empty() ? "no log could be written to " + log.string() : lastLine;
}
