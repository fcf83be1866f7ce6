/*
 * Answers with the shared data folder fixed at build time and joins relative paths onto it.
 */
#include "testsupport/SharedData.h"

namespace testsupport {

const std::string& sharedDataDir() {
    static const std::string folder = GUIDOCONV_TEST_SHARED_DATA_DIR;
    return folder;
}

std::string sharedData(const std::string& relative) {
    return sharedDataDir() + "/" + relative;
}

} // namespace testsupport
