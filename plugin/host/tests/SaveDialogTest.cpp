#include "SaveDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvane::host {
namespace {

namespace fs = std::filesystem;

// The save dialog as the plug-in asks for it, in a fresh folder of its own.
class SaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test name keeps the tests from seeing each other's files, and emptying it
        // first keeps files of an earlier run from counting as existing ones.
        folder = fs::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "save-dialog" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::strcpy(path, "Song.gmn");
        parameters.lStructSize = FINALE_OPENFILENAME_SIZE;
        // The filter is a list of description and pattern pairs ended by an empty string; the
        // literal's own terminator supplies that last null.
        parameters.lpstrFilter = "*.gmn\0*.gmn\0";
        parameters.lpstrFile = path;
        // The size counts the terminating null, so 255 characters fit.
        parameters.nMaxFile = sizeof path;
        parameters.lpstrTitle = "Export to GUIDO Music Notation";
        parameters.Flags =
            OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_LONGNAMES;
        parameters.lpstrDefExt = "gmn";
        request.scorePath = (folder / "Song.MUS.json").string();
        // The score file has to exist, since one test links to it and expects the link to be
        // recognised as the same file.
        createFile(request.scorePath);
    }

    // A null terminal means nobody can be asked, so a path that cannot be used ends in a refusal.
    SaveOutcome run(Terminal* terminal = nullptr) {
        return runSaveDialog(parameters, request, terminal, messages);
    }

    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the dialog runs. A later check looks for the first letter of "old".
    void createFile(const fs::path& file) { std::ofstream(file) << "old"; }

    fs::path folder;
    // Serves both ways: it holds the proposed name before the call and the chosen path after it.
    char path[256] = {};
    OPENFILENAMEA parameters = {};
    ExportRequest request;
    std::ostringstream messages;
};

TEST_F(SaveDialogTest, TakesThePathOfTheCommandLine) {
    request.output = (folder / "out.gmn").string();
    EXPECT_EQ(run(), SaveOutcome::chosen);
    EXPECT_EQ(std::string(path), (folder / "out.gmn").string());
    // Both offsets count from the start of the path: "out.gmn" has 7 characters and "gmn" has 3,
    // so they point at the "o" and at the "g" after the dot.
    EXPECT_EQ(parameters.nFileOffset, (folder / "out.gmn").string().size() - 7);
    EXPECT_EQ(parameters.nFileExtension, (folder / "out.gmn").string().size() - 3);
    EXPECT_EQ(messages.str(), "");
}

TEST_F(SaveDialogTest, NameWithoutExtensionGetsTheDefaultOne) {
    request.output = (folder / "out").string();
    EXPECT_EQ(run(), SaveOutcome::chosen);
    EXPECT_EQ(std::string(path), (folder / "out.gmn").string());
    // An extension that is already there stays, even if it is not the default one.
    request.output = (folder / "out.txt").string();
    EXPECT_EQ(run(), SaveOutcome::chosen);
    EXPECT_EQ(std::string(path), (folder / "out.txt").string());
}

TEST_F(SaveDialogTest, WithoutAPathTheProposedNameIsSavedBesideTheScore) {
    fs::create_directories(folder / "elsewhere");
    const fs::path before = fs::current_path();
    // The working folder differs from the score's folder, so the result shows which of the two the
    // proposed name is joined to. The ".." must be gone from the chosen path as well.
    fs::current_path(folder / "elsewhere");
    request.scorePath = "../Song.MUS.json";
    const SaveOutcome outcome = run();
    // The working folder belongs to the whole process, so it is put back before anything is
    // checked.
    fs::current_path(before);
    EXPECT_EQ(outcome, SaveOutcome::chosen);
    EXPECT_EQ(std::string(path), (folder / "Song.gmn").string());
}

TEST_F(SaveDialogTest, PathsThatAreNotANewFileName) {
    fs::create_directories(folder / "out");
    struct Case {
        std::string output;
        std::string chosen;
    };
    const Case cases[] = {
        {(folder / "out").string(), (folder / "out" / "Song.gmn").string()}, // a folder gets the proposal
        {(folder / "out").string() + "/", (folder / "out" / "Song.gmn").string()},
        {"-", "-"},                 // standard output: no extension, nothing to replace
        {"/dev/null", "/dev/null"}, // a device keeps its name and is written into
    };
    for (const Case& c : cases) {
        // The run before has overwritten the proposal with its choice, so it is set again for each
        // case.
        std::strcpy(path, "Song.gmn");
        request.output = c.output;
        EXPECT_EQ(run(), SaveOutcome::chosen) << c.output << ": " << messages.str();
        EXPECT_EQ(std::string(path), c.chosen);
    }
}

// The message is compared in full, and its mention of --force also decides whether the case runs
// with force.
struct RefusalCase {
    const char* name;
    std::string output; // empty: no path given, so the proposal "*.gmn" is taken
    std::string message;
};

TEST_F(SaveDialogTest, RefusesPathsItCannotUse) {
    createFile(folder / "exists.gmn");
    fs::create_directories(folder / "folder" / "Song.gmn");
    fs::create_symlink("Song.MUS.json", folder / "link.json");
    const std::string in = folder.string() + "/";
    const std::string score = "kelvane-host: " + request.scorePath + ": ";
    const RefusalCase cases[] = {
        {"missing folder", in + "missing/out.gmn",
         score + "cannot save: the folder \"" + in + "missing\" does not exist\n"},
        {"folder", in + "folder", score + "cannot save: \"" + in + "folder/Song.gmn\" is a folder\n"},
        {"wildcard", "", score + "cannot save: \"*.gmn\" is a filter, not a file name\n"},
        {"score file", request.scorePath,
         score + "cannot save: \"" + request.scorePath + "\" is the score file itself\n"},
        {"link to the score file", in + "link.json",
         score + "cannot save: \"" + in + "link.json\" is the score file itself\n"},
    };
    for (const RefusalCase& refusal : cases) {
        messages.str("");
        std::strcpy(path, refusal.output.empty() ? "*.gmn" : "Song.gmn");
        request.output = refusal.output.empty() ? std::nullopt : std::optional<std::string>(refusal.output);
        EXPECT_EQ(run(), SaveOutcome::refused) << refusal.name;
        EXPECT_EQ(messages.str(), refusal.message) << refusal.name;
    }
    EXPECT_EQ(std::ifstream(folder / "exists.gmn").get(), 'o') << "the existing file is untouched";
}

TEST_F(SaveDialogTest, APathOfTheCommandLineReplacesAnExistingFile) {
    createFile(folder / "exists.gmn");
    request.output = (folder / "exists.gmn").string();
    EXPECT_EQ(run(), SaveOutcome::chosen);
    EXPECT_EQ(messages.str(), "");
}

TEST_F(SaveDialogTest, ForceAnswersTheInteractiveQuestionWithYes) {
    createFile(folder / "exists.gmn");
    request.force = true;
    std::istringstream input((folder / "exists.gmn").string() + "\n");
    std::ostringstream output;
    Terminal terminal{input, output};
    EXPECT_EQ(run(&terminal), SaveOutcome::chosen);
    EXPECT_EQ(std::string(path), (folder / "exists.gmn").string());
    EXPECT_EQ(output.str().find("Replace it?"), std::string::npos) << output.str();
}

TEST_F(SaveDialogTest, PathLongerThanTheBufferIsRefused) {
    request.output = (folder / "out.gmn").string();
    // One short: the characters would fit, but not the terminating null. With size() + 1 the same
    // path is accepted.
    parameters.nMaxFile = static_cast<DWORD>(request.output->size());
    EXPECT_EQ(run(), SaveOutcome::refused);
    EXPECT_NE(messages.str().find("characters the plug-in takes"), std::string::npos) << messages.str();
    parameters.nMaxFile = static_cast<DWORD>(request.output->size() + 1);
    EXPECT_EQ(run(), SaveOutcome::chosen);
}

TEST_F(SaveDialogTest, CancelAndMalformedBlocks) {
    request.cancelSave = true;
    EXPECT_EQ(run(), SaveOutcome::cancelled);
    // Cancelling leaves the proposal in the buffer.
    EXPECT_STREQ(path, "Song.gmn");
    request.cancelSave = false;
    parameters.lStructSize = 0;
    EXPECT_EQ(run(), SaveOutcome::malformed);
    parameters.lStructSize = sizeof(OPENFILENAMEA);
    // Without a buffer there is nowhere to put the chosen path.
    parameters.lpstrFile = nullptr;
    EXPECT_EQ(run(), SaveOutcome::malformed);
}

TEST_F(SaveDialogTest, InteractiveUserIsAskedAgainUntilThePathCanBeUsed) {
    createFile(folder / "exists.gmn");
    // Three rounds: the first path lies in a missing folder; the second exists and the answer "n"
    // declines replacing it; the third gets its extension, becomes the same existing file, and "y"
    // accepts it.
    std::istringstream input("missing/x.gmn\n" + (folder / "exists.gmn").string() + "\nn\n" +
                             (folder / "exists").string() + "\ny\n");
    std::ostringstream output;
    Terminal terminal{input, output};
    EXPECT_EQ(run(&terminal), SaveOutcome::chosen);
    EXPECT_EQ(std::string(path), (folder / "exists.gmn").string());
    const std::string shown = output.str();
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(
        shown.rfind("== Export to GUIDO Music Notation ==\nFile name (save as type *.gmn) [Song.gmn]", 0), 0u)
        << shown;
    EXPECT_NE(shown.find("does not exist.\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("exists.gmn\" already exists. Replace it? [y/N] "), std::string::npos) << shown;
}

TEST_F(SaveDialogTest, InteractiveEmptyLineTakesTheOfferAndEndOfInputCancels) {
    // A path in the request becomes the offer in place of the proposed "Song.gmn".
    request.output = (folder / "offered.gmn").string();
    std::istringstream accept("\n");
    std::ostringstream output;
    Terminal accepting{accept, output};
    EXPECT_EQ(run(&accepting), SaveOutcome::chosen);
    EXPECT_EQ(std::string(path), (folder / "offered.gmn").string());

    // No line at all is different from an empty line: the end of the input cancels instead of
    // taking the offer.
    std::istringstream closed("");
    Terminal closing{closed, output};
    EXPECT_EQ(run(&closing), SaveOutcome::cancelled);
}

} // namespace
} // namespace kelvane::host
