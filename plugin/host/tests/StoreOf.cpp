/*
 * Chains parsing and layout so tests can start from JSON text.
 */
#include "StoreOf.h"

#include "ScoreFile.h"
#include "ScoreLayout.h"

#include <gtest/gtest.h>

namespace kelvane::host {

RecordStore storeOf(const std::string& json) {
    const ScoreFileResult read = parseScore(json, "t.json");
    EXPECT_TRUE(read.score) << read.error;
    // EXPECT_TRUE does not stop the function, so a failed parse must not be dereferenced here.
    return RecordStore(layOutScore(read.score ? *read.score : Score()));
}

} // namespace kelvane::host
