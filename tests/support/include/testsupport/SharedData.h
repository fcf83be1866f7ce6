#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The folder of the team's shared test data (corpus/, midi/, tools/) that the build found beside the
// source tree or was given; empty when it has none.
const std::string& sharedDataDir();

// The path of a file or folder below that folder.
std::string sharedData(const std::string& relative);

} // namespace testsupport

// Ends the current test as skipped, saying why, when the build has no shared test data; a test that
// needs the data starts with it.
#define SKIP_WITHOUT_SHARED_DATA()                                                                           \
    do {                                                                                                     \
        if (testsupport::sharedDataDir().empty())                                                            \
            GTEST_SKIP() << "the shared test data was not found when the build was configured "              \
                            "(../shared beside the source tree, or SHARED_DATA_DIR)";                        \
    } while (false)
