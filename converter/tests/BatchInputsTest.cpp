#include "batch/BatchInputs.h"
#include "TestSupport.h"

namespace vostrel::cli {
namespace {

using namespace test;

namespace fs = std::filesystem;

// Runs in a folder of its own, so that inputs are named as a user names them.
class BatchInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
        // The folder in/x.msd carries the extension of an input, to show that a folder is not
        // listed as a file.
        for (const char* folder : {"in/b", "in/a/deep", "in/.hidden", "in/x.msd"})
            fs::create_directories(folder);
        // Up.MSD tests that the extension's case is ignored; README.md, notes.txt and k.msd.tmp
        // must not be picked up from a folder.
        for (const char* file :
             {"in/z.msd", "in/b/m.msd", "in/a/deep/k.msd", "in/a/Up.MSD", "in/.hidden/h.msd", "in/README.md",
              "in/a/notes.txt", "in/a/k.msd.tmp", "single.md", "opus.msd"})
            writeFile(file, "");
    }
    // The working folder belongs to the whole process, so later tests would otherwise start inside
    // this one.
    void TearDown() override { fs::current_path(previous_); }

    static std::vector<std::string> found(const std::vector<std::string>& inputs) {
        std::vector<std::string> names;
        for (const BatchFile& file : findMuseDataFiles(inputs))
            names.push_back(file.path.generic_string());
        return names;
    }
    static std::vector<std::string> outputNames(const std::vector<std::string>& inputs) {
        std::vector<std::string> names;
        for (const BatchFile& file : findMuseDataFiles(inputs))
            names.push_back(file.outputName.generic_string());
        return names;
    }

    TemporaryFolder dir_;
    fs::path previous_;
};

TEST_F(BatchInputsTest, AFolderGivesItsMsdFilesWithSubfoldersInSortedOrder) {
    // Capitals sort before small letters, so Up.MSD comes before deep.
    EXPECT_EQ(found({"in"}), (std::vector<std::string>{"in/.hidden/h.msd", "in/a/Up.MSD", "in/a/deep/k.msd",
                                                       "in/b/m.msd", "in/z.msd"}));
}

TEST_F(BatchInputsTest, FilesInAFolderKeepTheirSubfoldersNamedFilesOnlyTheirName) {
    // Names are relative to the folder given, without the extension. The last two inputs add
    // nothing, as "in" already covers their files.
    EXPECT_EQ(outputNames({"in", "single.md", "in/b/m.msd", "./in/a/"}),
              (std::vector<std::string>{".hidden/h", "a/Up", "a/deep/k", "b/m", "z", "single"}));
    // The first mention decides the name: k.msd was named directly, so it stays "k" and not
    // "deep/k".
    EXPECT_EQ(outputNames({"in/a/deep/k.msd", "./in/a/", "in/b/"}),
              (std::vector<std::string>{"k", "Up", "m"}));
}

TEST_F(BatchInputsTest, InputsKeepTheirOrderAndNamedFilesCountWhateverTheirName) {
    EXPECT_EQ(found({"single.md", "in/b", "in/README.md"}),
              (std::vector<std::string>{"single.md", "in/b/m.msd", "in/README.md"}));
}

TEST_F(BatchInputsTest, AFileNamedTwiceIsConvertedOnce) {
    // Different spellings of one path count as the same file.
    EXPECT_EQ(found({"in/b/m.msd", "in/b", "./in/b/../b/m.msd", "single.md", "single.md"}),
              (std::vector<std::string>{"in/b/m.msd", "single.md"}));
}

TEST_F(BatchInputsTest, AFolderLinkIsNotFollowed) {
    // The target is absolute because a relative one would be resolved from the link's own folder.
    fs::create_directory_symlink(fs::absolute("in/b"), "in/a/link");
    EXPECT_EQ(found({"in/a"}), (std::vector<std::string>{"in/a/Up.MSD", "in/a/deep/k.msd"}));
}

struct CheckCase {
    std::vector<std::string> inputs;
    std::string complaint;
};

TEST_F(BatchInputsTest, EveryInputMustExist) {
    const std::string optionO =
        "\" is no file or folder, and option o cannot be used with --batch: every output "
        "is named after its input";
    // Just the first missing input is reported. A leading o brings the option text only when no
    // such file exists: opus.msd passes, ox.gmn does not.
    const CheckCase cases[] = {
        {{"in", "single.md"}, ""},
        {{"opus.msd"}, ""},
        {{"in", "missing.msd", "gone.msd"}, "input \"missing.msd\" does not exist"},
        {{"bmx"}, "input \"bmx\" does not exist"},
        {{"ox.gmn", "in"}, "\"ox.gmn" + optionO},
        {{"o"}, "\"o" + optionO},
    };
    for (const CheckCase& test : cases)
        EXPECT_EQ(checkBatchInputs(test.inputs), test.complaint) << test.inputs.front();
}

} // namespace
} // namespace vostrel::cli
