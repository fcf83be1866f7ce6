#include "files/TemporaryFile.h"
#include "TestSupport.h"

#include <cstdio>
#include <iterator>

namespace vostrel::cli {
namespace {

using namespace test;

namespace fs = std::filesystem;

// What a library call does with the name it is given: writes the text into it.
void writeThroughName(const std::string& name, const std::string& text) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    ASSERT_NE(file, nullptr) << name;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// Where the file system can, the file has no name in any folder: nobody can replace it, a kill
// leaves nothing, and the library reaches it through the name of its descriptor.
TEST(TemporaryFileTest, ANewFileHasNoNameInItsFolder) {
    TemporaryFolder dir;
    for (const TemporaryFile::Kind kind : {TemporaryFile::Kind::beside, TemporaryFile::Kind::anonymous}) {
        TemporaryFile file(kind, dir.file("out.gmn"));
        ASSERT_TRUE(file.isOpen()) << file.problem();
        EXPECT_EQ(file.path(), "");
        EXPECT_EQ(fs::directory_iterator(dir.path()), fs::directory_iterator());
        EXPECT_EQ(file.libraryPath().rfind("/proc/self/fd/", 0), 0u) << file.libraryPath();
        EXPECT_EQ(readFile(file.libraryPath()), "");
    }
}

TEST(TemporaryFileTest, WhatTheLibraryWritesIsReadBackThroughTheDescriptor) {
    TemporaryFolder dir;
    TemporaryFile file(TemporaryFile::Kind::beside, dir.file("out.gmn"));
    ASSERT_TRUE(file.isOpen()) << file.problem();
    writeThroughName(file.libraryPath(), "written by the library\n");
    std::string text;
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(text, "written by the library\n");
    ASSERT_TRUE(file.clear());
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(text, "");
    // What the program writes replaces what it wrote before.
    ASSERT_TRUE(file.write("a longer text"));
    ASSERT_TRUE(file.write("short"));
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(text, "short");
    EXPECT_EQ(readFile(file.libraryPath()), "short");
    // A text longer than a read at a time is read whole.
    const std::string large(200000, 'x');
    ASSERT_TRUE(file.write(large));
    ASSERT_TRUE(file.read(text));
    EXPECT_TRUE(text == large);
}

// A target that does not exist is made at once; one that exists is replaced by renaming. Either way
// the folder holds the target alone afterwards.
TEST(TemporaryFileTest, PuttingInPlaceMakesOrReplacesTheTarget) {
    TemporaryFolder dir;
    for (const char* old : {"", "the old text"}) {
        fs::remove(dir.file("out.gmn"));
        if (*old != '\0')
            writeFile(dir.file("out.gmn"), old);
        {
            TemporaryFile file(TemporaryFile::Kind::beside, dir.file("out.gmn"));
            ASSERT_TRUE(file.write("new"));
            EXPECT_TRUE(file.renameOver(dir.file("out.gmn")).ok());
            EXPECT_EQ(file.path(), "");
        }
        EXPECT_EQ(readFile(dir.file("out.gmn")), "new") << old;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << old;
    }
}

// A link at the target is replaced by the file, never written through.
TEST(TemporaryFileTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    TemporaryFolder dir;
    writeFile(dir.file("victim"), "another file the user can write");
    fs::create_symlink(dir.file("victim"), dir.file("out.gmn"));
    TemporaryFile file(TemporaryFile::Kind::beside, dir.file("out.gmn"));
    ASSERT_TRUE(file.write("the GUIDO text"));
    EXPECT_TRUE(file.renameOver(dir.file("out.gmn")).ok());
    EXPECT_FALSE(fs::is_symlink(dir.file("out.gmn")));
    EXPECT_EQ(readFile(dir.file("out.gmn")), "the GUIDO text");
    EXPECT_EQ(readFile(dir.file("victim")), "another file the user can write");
}

TEST(TemporaryFileTest, AFolderThatDoesNotExistGivesNoFile) {
    TemporaryFolder dir;
    const TemporaryFile file(TemporaryFile::Kind::beside, dir.file("missing/part.msd"));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.problem(), "No such file or directory");
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

} // namespace
} // namespace vostrel::cli
