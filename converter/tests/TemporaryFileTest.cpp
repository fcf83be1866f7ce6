#include "files/TemporaryFile.h"
#include "TestSupport.h"

#include <cstdio>
#include <set>

namespace vostrel::test {
namespace {

using namespace vostrel::cli;

namespace fs = std::filesystem;

// What a library call does with the name it is given: writes the text into it.
void writeThroughName(const std::string& name, const std::string& text) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    ASSERT_NE(file, nullptr) << name;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

TEST(TemporaryFileTest, ANewEmptyFileOfItsOwnRemovedAtTheEnd) {
    TemporaryFolder dir;
    const std::string prefix = dir.file("out.gmn");
    writeFile(prefix, "the user's");
    std::set<std::string> paths;
    {
        const TemporaryFile first(TemporaryFile::Kind::beside, prefix);
        const TemporaryFile second(TemporaryFile::Kind::beside, prefix);
        for (const TemporaryFile* file : {&first, &second}) {
            ASSERT_TRUE(file->isOpen()) << file->problem();
            EXPECT_EQ(file->path().rfind(prefix + ".", 0), 0u) << file->path();
            EXPECT_EQ(file->path().size(), prefix.size() + 7) << file->path();
            EXPECT_EQ(readFile(file->path()), "");
            paths.insert(file->path());
        }
    }
    EXPECT_EQ(paths.size(), 2u);
    for (const std::string& path : paths)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(readFile(prefix), "the user's");
}

TEST(TemporaryFileTest, WhatTheLibraryWritesIsReadBackThroughTheDescriptor) {
    TemporaryFolder dir;
    TemporaryFile file(TemporaryFile::Kind::beside, dir.file("out.gmn"));
    ASSERT_TRUE(file.isOpen()) << file.problem();
    EXPECT_NE(file.libraryPath(), file.path()) << "the library gets the descriptor's own name";
    writeThroughName(file.libraryPath(), "written by the library\n");
    std::string text;
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(text, "written by the library\n");
    ASSERT_TRUE(file.write("short"));
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(text, "short");
    EXPECT_EQ(readFile(file.path()), "short");
}

// Another user who replaces the temporary file's name by a link, while the library converts,
// neither gets the text written into the link's target nor the link renamed over the output.
TEST(TemporaryFileTest, ANameReplacedByALinkLeadsNowhere) {
    TemporaryFolder dir;
    writeFile(dir.file("victim"), "another file the user can write");
    writeFile(dir.file("out.gmn"), "the old output");
    TemporaryFile file(TemporaryFile::Kind::beside, dir.file("out.gmn"));
    ASSERT_TRUE(file.isOpen()) << file.problem();
    fs::remove(file.path());
    fs::create_symlink(dir.file("victim"), file.path());

    writeThroughName(file.libraryPath(), "the GUIDO text");
    ASSERT_TRUE(file.write("the log, written again"));
    EXPECT_EQ(readFile(dir.file("victim")), "another file the user can write");

    const Status renamed = file.renameOver(dir.file("out.gmn"));
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(renamed.problem().text(),
              "its temporary file " + file.path() + " was replaced by another file");
    EXPECT_EQ(readFile(dir.file("out.gmn")), "the old output");
    EXPECT_TRUE(fs::is_symlink(file.path()));
}

TEST(TemporaryFileTest, ARenamedFileStays) {
    TemporaryFolder dir;
    {
        TemporaryFile file(TemporaryFile::Kind::beside, dir.file("x"));
        ASSERT_TRUE(file.write("new"));
        EXPECT_TRUE(file.renameOver(dir.file("x")).ok());
        EXPECT_EQ(file.path(), "");
    }
    EXPECT_EQ(readFile(dir.file("x")), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TemporaryFileTest, AnAnonymousFileHasNoNameButTheLibraryReachesIt) {
    TemporaryFolder dir;
    TemporaryFile file(TemporaryFile::Kind::anonymous, dir.file("part.msd"));
    ASSERT_TRUE(file.isOpen()) << file.problem();
    EXPECT_EQ(file.path(), "");
    EXPECT_EQ(fs::directory_iterator(dir.path()), fs::directory_iterator());
    ASSERT_TRUE(file.write("a part"));
    EXPECT_EQ(readFile(file.libraryPath()), "a part");
}

TEST(TemporaryFileTest, AFolderThatDoesNotExistGivesNoFile) {
    TemporaryFolder dir;
    const TemporaryFile file(TemporaryFile::Kind::beside, dir.file("missing/part.msd"));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.problem(), "No such file or directory");
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

} // namespace
} // namespace vostrel::test
