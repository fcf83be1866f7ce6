/*
 * Checks that a TemporaryFile creates its own file beside the given prefix, removes it when it
 * goes out of scope unless released, and reports failure by an empty path and a message.
 */
#include "TemporaryFile.h"
#include "TestSupport.h"

#include <set>

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFileTest, ANewEmptyFileOfItsOwnRemovedAtTheEnd) {
    TemporaryFolder dir;
    const std::string prefix = dir.file("out.gmn");
    writeFile(prefix, "the user's");
    std::set<std::string> paths;
    {
        const TemporaryFile first(prefix);
        const TemporaryFile second(prefix);
        for (const TemporaryFile* file : {&first, &second}) {
            ASSERT_FALSE(file->path().empty()) << file->problem();
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix.
            EXPECT_EQ(file->path().rfind(prefix + ".", 0), 0u) << file->path();
            // Seven more characters: the dot and six that make the name unique.
            EXPECT_EQ(file->path().size(), prefix.size() + 7) << file->path();
            EXPECT_EQ(readFile(file->path()), "");
            paths.insert(file->path());
        }
    }
    // A set drops duplicates, so two entries mean that the same prefix gave two different names.
    EXPECT_EQ(paths.size(), 2u);
    for (const std::string& path : paths)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(readFile(prefix), "the user's");
}

TEST(TemporaryFileTest, AReleasedFileStays) {
    TemporaryFolder dir;
    std::string path;
    {
        TemporaryFile file(dir.file("x"));
        // Copied before release(), which empties path().
        path = file.path();
        file.release();
        EXPECT_EQ(file.path(), "");
    }
    EXPECT_TRUE(fs::exists(path));
}

TEST(TemporaryFileTest, AFolderThatDoesNotExistGivesNoFile) {
    TemporaryFolder dir;
    const TemporaryFile file(dir.file("missing/part.msd"));
    EXPECT_EQ(file.path(), "");
    EXPECT_EQ(file.problem(), "No such file or directory");
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

} // namespace
} // namespace vostrel::test
