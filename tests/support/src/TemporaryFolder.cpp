/*
 * Makes a uniquely named folder on construction and removes it with its contents on destruction.
 */
#include "testsupport/TemporaryFolder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <stdlib.h>

namespace testsupport {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "guidoconv-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error_code a failed removal is not thrown as a filesystem_error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace testsupport
