#ifndef TANDREL_TESTS_PROGRAMRUN_H
#define TANDREL_TESTS_PROGRAMRUN_H

#include <string>
#include <vector>

namespace tandrel::test {

// What a program printed and how it ended.
struct ProgramRun {
    std::string out;
    std::string err;
    int status = -1; // exit status, -1 when it did not exit normally
};

// Runs `program` with `arguments` (not counting the program name) and waits for it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace tandrel::test

#endif
