#include "OutputFile.h"

#include "testsupport/TemporaryFolder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace kelvane::host {
namespace {

namespace fs = std::filesystem;

// What the plug-in does with the path it is given: writes the text into it.
void writeAsThePlugin(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// The temporary file's name beside the target.
fs::path temporaryBeside(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".out.gmn.", 0) == 0) {
            return entry.path();
        }
    }
    return {};
}

TEST(OutputFileTest, ThePluginWritesThroughTheDescriptorAndTheTextReplacesTheTarget) {
    testsupport::TemporaryFolder folder;
    testsupport::writeFile(folder.file("out.gmn"), "old");
    {
        OutputFile output(folder.file("out.gmn"));
        ASSERT_EQ(output.problem(), "");
        EXPECT_EQ(output.pluginPath().rfind("/proc/self/fd/", 0), 0u) << output.pluginPath();
        writeAsThePlugin(output.pluginPath(), "new");
        EXPECT_EQ(output.commit(), "");
    }
    EXPECT_EQ(testsupport::readFile(folder.file("out.gmn")), "new");
    EXPECT_EQ(temporaryBeside(folder.path()), fs::path());
}

// Another user who replaces the temporary file's name by a link while the plug-in exports neither
// gets the text written into the link's target nor the link renamed over the output.
TEST(OutputFileTest, ANameReplacedByALinkLeadsNowhere) {
    testsupport::TemporaryFolder folder;
    testsupport::writeFile(folder.file("out.gmn"), "old");
    testsupport::writeFile(folder.file("victim"), "another file the user can write");
    OutputFile output(folder.file("out.gmn"));
    ASSERT_EQ(output.problem(), "");
    const fs::path temporary = temporaryBeside(folder.path());
    ASSERT_FALSE(temporary.empty());
    fs::remove(temporary);
    fs::create_symlink(folder.file("victim"), temporary);

    writeAsThePlugin(output.pluginPath(), "the GUIDO text");
    EXPECT_EQ(output.commit(), "cannot replace " + fs::canonical(folder.file("out.gmn")).string() +
                                   ": its temporary file " + temporary.string() +
                                   " was replaced by another file");
    EXPECT_EQ(testsupport::readFile(folder.file("victim")), "another file the user can write");
    EXPECT_EQ(testsupport::readFile(folder.file("out.gmn")), "old");
}

} // namespace
} // namespace kelvane::host
