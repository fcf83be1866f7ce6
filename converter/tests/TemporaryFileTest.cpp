#include "TemporaryFile.h"
#include "TestSupport.h"

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFileTest, HoldsTheBytesAndIsRemovedAtTheEnd) {
    TempDir dir;
    const std::string path = dir.file("part.msd.tmp");
    const std::string bytes = std::string("a\r\nb\0c\n", 7);
    {
        const TemporaryFile file(path, bytes);
        ASSERT_TRUE(file.isCreated());
        EXPECT_EQ(file.path(), path);
        EXPECT_EQ(readFile(path), bytes);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TemporaryFileTest, AnExistingFileIsNeitherOverwrittenNorRemoved) {
    TempDir dir;
    const std::string path = dir.file("part.msd.tmp");
    writeFile(path, "the user's");
    {
        const TemporaryFile file(path, "new");
        EXPECT_FALSE(file.isCreated());
    }
    EXPECT_EQ(readFile(path), "the user's");
}

TEST(TemporaryFileTest, AFolderThatDoesNotExistGivesNoFile) {
    TempDir dir;
    const TemporaryFile file(dir.file("missing/part.msd.tmp"), "text");
    EXPECT_FALSE(file.isCreated());
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

} // namespace
} // namespace vostrel::test
