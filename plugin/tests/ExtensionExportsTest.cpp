#include "ExportOptions.h"
#include "HostDouble.h"
#include "kelvane/RecordFields.h"
#include "resource.h"

#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvane {
namespace {

using test::HostDouble;

std::array<unsigned char, FINALE_REGION_SIZE> makeRegion(std::int16_t frameArgument, std::int16_t staff) {
    // Measure 1 of one staff, from position 0 to position 0.
    RegionFields fields;
    // This number comes back as the first argument of HostLoadFrame, so a test can tell by it
    // which region was used.
    fields.frameArgument = frameArgument;
    fields.firstStaff = staff;
    fields.firstMeasure = 1;
    fields.lastStaff = staff;
    fields.lastMeasure = 1;
    std::array<unsigned char, FINALE_REGION_SIZE> region = {};
    writeRegion(region.data(), fields);
    return region;
}

TEST(ExtensionExports, EnumerateDescribesTheOneCommand) {
    std::array<unsigned char, FINALE_COMMAND_SIZE + 4> record;
    // The fill tells written bytes from untouched ones: a zero inside the record was put there by
    // the call, and the four extra bytes must still hold 0xAA.
    record.fill(0xAA);
    EXPECT_EQ(FinaleExtensionEnumerate(nullptr, 0, record.data()), 1);
    const auto field = [&record](int offset) {
        return std::string(reinterpret_cast<const char*>(record.data() + offset), FINALE_COMMAND_TEXT_SIZE);
    };
    // The whole field is compared, padding included: "Export to GUIDO..." has 18 characters and
    // gets 46 NULs. A text longer than 64 characters would make the subtraction wrap.
    const auto padded = [](const std::string& text) { return text + std::string(64 - text.size(), '\0'); };
    EXPECT_EQ(field(FINALE_COMMAND_MENU_TEXT), padded("Export to GUIDO..."));
    EXPECT_EQ(field(FINALE_COMMAND_TEXT2), padded("Export to GUIDO"));
    EXPECT_EQ(field(FINALE_COMMAND_TEXT3), padded("Export to GUIDO"));
    for (int offset = FINALE_COMMAND_FIELD1; offset < FINALE_COMMAND_SIZE; ++offset) {
        EXPECT_EQ(record[offset], 0) << "byte " << offset;
    }
    for (std::size_t offset = FINALE_COMMAND_SIZE; offset < record.size(); ++offset) {
        EXPECT_EQ(record[offset], 0xAA) << "byte " << offset << " lies behind the record";
    }
}

TEST(ExtensionExports, EnumerateOffersNoSecondCommand) {
    // Only index 0 names a command. Its neighbours, a negative number and the largest 16-bit value
    // must leave the record unwritten.
    for (const std::int16_t index : {1, 2, -1, 0x7FFF}) {
        std::array<unsigned char, FINALE_COMMAND_SIZE> record;
        record.fill(0xAA);
        EXPECT_EQ(FinaleExtensionEnumerate(nullptr, index, record.data()), 0) << "index " << index;
        for (const unsigned char byte : record) {
            ASSERT_EQ(byte, 0xAA) << "index " << index;
        }
    }
}

TEST(ExtensionExports, MenuStatusInitVersionAndTerminate) {
    HostDouble host;
    EXPECT_EQ(FinaleExtensionGetMenuStatus(nullptr), 1);
    std::int32_t value = 7;
    EXPECT_EQ(FinaleExtensionInit(nullptr, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(FinaleExtensionVersion(nullptr), 0x05000005u);
    FinaleExtensionTerminate(nullptr);
    EXPECT_TRUE(host.calls().empty());
}

// The export command against the host double: which dialogs it shows, with what, and when it
// hands over to the export.
class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        exportOptions = ExportOptions();
        host.emplace();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        outputPath = std::filesystem::path(KELVANE_TEST_OUTPUT_DIR) / (std::string(info->name()) + ".gmn");
        std::filesystem::create_directories(outputPath.parent_path());
        std::filesystem::remove(outputPath);
        host->savePath = outputPath.string();
    }
    void TearDown() override { EXPECT_TRUE(host->protocolErrors().empty()); }

    // Runs the command once with the region of staff 1 in A; returns what Invoke returned.
    std::int16_t invoke() {
        return FinaleExtensionInvoke(HostDouble::ownerWindow(), nullptr, region.data(), nullptr);
    }

    // Starts a fresh run of the command, keeping the plug-in's options.
    void nextExport() {
        host.emplace();
        host->savePath = outputPath.string();
    }

    // Made again for every run of the command.
    std::optional<HostDouble> host;
    std::filesystem::path outputPath;
    std::array<unsigned char, FINALE_REGION_SIZE> region = makeRegion(7, 1);
};

// Filter for callsNamed: the steps whose order matters, without the other calls the command makes.
const std::vector<std::string> commandSteps = {"HostRunDialog", "GetWindowTextA", "GetSaveFileNameA",
                                               "HostLoadFrame"};

TEST_F(ExportCommand, RunsDialogThenSaveDialogThenTheExport) {
    EXPECT_EQ(invoke(), 0);
    const std::vector<std::string> steps = host->callsNamed(commandSteps);
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], "HostRunDialog(101,owner,1,0)");
    EXPECT_EQ(steps[1], "GetWindowTextA(owner,255)");
    EXPECT_EQ(steps[2], "GetSaveFileNameA(owner)");
    EXPECT_EQ(steps[3], "HostLoadFrame(7,1,1,0,1)");
    const std::string file = testsupport::readFile(outputPath);
    EXPECT_EQ(file.rfind("(* Created by Export to GUIDO Music Notation plugin, v 0.9 *)\r\n", 0), 0u) << file;
    EXPECT_EQ(file.substr(file.size() - 3), "\n{}");
}

TEST_F(ExportCommand, SaveDialogGetsTheParametersOfAGmnExport) {
    host->savePath.reset();
    invoke();
    ASSERT_TRUE(host->saveRequest);
    const HostDouble::SaveRequest& request = *host->saveRequest;
    EXPECT_EQ(request.structSize, 76u);
    EXPECT_EQ(request.owner, HostDouble::ownerWindow());
    EXPECT_FALSE(request.hasInstance);
    EXPECT_EQ(request.filter, std::string("*.gmn\0*.gmn\0\0", 13));
    EXPECT_FALSE(request.hasCustomFilter);
    EXPECT_EQ(request.filterIndex, 0u);
    EXPECT_EQ(request.proposedName, "Song.gmn");
    EXPECT_EQ(request.fileCapacity, 256u);
    EXPECT_FALSE(request.hasFileTitle);
    EXPECT_FALSE(request.hasInitialDirectory);
    EXPECT_EQ(request.title, "Export to GUIDO Music Notation");
    EXPECT_EQ(request.flags, 0x00208806u);
    EXPECT_EQ(request.defaultExtension, "gmn");
    EXPECT_FALSE(request.hasHookOrTemplate);
    EXPECT_EQ(request.customData, 0);
}

TEST_F(ExportCommand, TitleWithoutBracketedNameProposesTheWildcard) {
    host->windowTitle = "Finale";
    host->savePath.reset();
    invoke();
    ASSERT_TRUE(host->saveRequest);
    EXPECT_EQ(host->saveRequest->proposedName, "*.gmn");
}

TEST_F(ExportCommand, CancelledDialogShowsNoSaveDialogAndWritesNothing) {
    host->clicks = {IDC_LYRICS, IDCANCEL};
    EXPECT_EQ(invoke(), 0);
    EXPECT_EQ(host->callsNamed(commandSteps), std::vector<std::string>{"HostRunDialog(101,owner,1,0)"});
    EXPECT_FALSE(std::filesystem::exists(outputPath));
    EXPECT_EQ(exportOptions.word, 0u);
    EXPECT_EQ(exportOptions.remembered, 0x6Fu);
    EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(ExportCommand, CancelledSaveDialogExportsNothing) {
    host->clicks = {IDC_LYRICS, IDOK};
    host->savePath.reset();
    EXPECT_EQ(invoke(), 0);
    const std::vector<std::string> steps = {"HostRunDialog(101,owner,1,0)", "GetWindowTextA(owner,255)",
                                            "GetSaveFileNameA(owner)"};
    EXPECT_EQ(host->callsNamed(commandSteps), steps);
    EXPECT_FALSE(std::filesystem::exists(outputPath));
    EXPECT_EQ(exportOptions.remembered, 0x6Fu) << "only an export that opens its file remembers the options";
    EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(ExportCommand, UsesRegionBWhenRegionAIsNull) {
    const auto regionB = makeRegion(9, 3);
    FinaleExtensionInvoke(HostDouble::ownerWindow(), nullptr, nullptr, regionB.data());
    const std::vector<std::string> loads = host->callsNamed({"HostLoadFrame"});
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0], "HostLoadFrame(9,3,1,0,1)");

    nextExport();
    FinaleExtensionInvoke(HostDouble::ownerWindow(), nullptr, region.data(), regionB.data());
    const std::vector<std::string> loadsFromA = host->callsNamed({"HostLoadFrame"});
    ASSERT_FALSE(loadsFromA.empty());
    EXPECT_EQ(loadsFromA[0], "HostLoadFrame(7,1,1,0,1)");
}

TEST_F(ExportCommand, NextDialogOpensWithTheOptionsOfTheLastExport) {
    host->clicks = {IDC_LYRICS, IDC_DEBUG_INFO, IDOK};
    invoke();
    EXPECT_EQ(exportOptions.remembered, 0x6Fu ^ optLyrics ^ optDebugInfo);

    nextExport();
    invoke();
    EXPECT_EQ(host->checksAtOpen[IDC_LYRICS], BST_UNCHECKED);
    EXPECT_EQ(host->checksAtOpen[IDC_DEBUG_INFO], BST_CHECKED);
    EXPECT_EQ(host->checksAtOpen[IDC_EXPORT_BEAMING], BST_CHECKED);
}

TEST_F(ExportCommand, CancelledDialogLeavesTheNextDialogAsBefore) {
    host->clicks = {IDC_COMMENTS, IDOK};
    invoke();
    nextExport();
    host->clicks = {IDC_COMMENTS, IDC_LYRICS, IDCANCEL};
    invoke();
    nextExport();
    invoke();
    EXPECT_EQ(host->checksAtOpen[IDC_COMMENTS], BST_UNCHECKED);
    EXPECT_EQ(host->checksAtOpen[IDC_LYRICS], BST_CHECKED);
    EXPECT_EQ(exportOptions.word, 0x6Fu ^ optComments);
}

TEST_F(ExportCommand, LyricTextsStartAtTheirDefaultsInEveryExport) {
    std::snprintf(exportOptions.fontSizeText, lyricTextCapacity, "%s", "99");
    std::snprintf(exportOptions.dyText, lyricTextCapacity, "%s", "7");
    host->typedTexts = {{IDC_FONT_SIZE, "14"}, {IDC_DY, "-2.5"}};
    invoke();
    EXPECT_EQ(host->textsAtOpen[IDC_FONT_SIZE], "12");
    EXPECT_EQ(host->textsAtOpen[IDC_DY], "0");
    EXPECT_STREQ(exportOptions.fontSizeText, "14");
    EXPECT_STREQ(exportOptions.dyText, "-2.5");

    nextExport();
    invoke();
    EXPECT_EQ(host->textsAtOpen[IDC_FONT_SIZE], "12");
    EXPECT_EQ(host->textsAtOpen[IDC_DY], "0");
}

} // namespace
} // namespace kelvane
