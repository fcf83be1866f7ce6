#include "GuidoOutputPath.h"

#include <filesystem>

namespace kelvane::test {

std::string guidoOutputPath(const std::string& name) {
    std::filesystem::create_directories(KELVANE_TEST_OUTPUT_DIR);
    return std::string(KELVANE_TEST_OUTPUT_DIR) + "/" + name + ".gmn";
}

} // namespace kelvane::test
