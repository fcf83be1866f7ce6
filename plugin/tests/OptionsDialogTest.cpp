#include "OptionsDialog.h"
#include "ExportOptions.h"
#include "HostDouble.h"
#include "PluginInfo.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace kelvane {
namespace {

using test::HostDouble;

// BN_CLICKED is 0; a notification in the high word must not change what a command does.
constexpr WPARAM notified(int controlId, unsigned notification) {
    // The low word carries the control and the high word the notification: control 1009 with
    // 0x0300 gives 0x030003F1.
    return static_cast<WPARAM>(controlId) | (static_cast<WPARAM>(notification) << 16);
}
constexpr unsigned editChanged = 0x0300;

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        exportOptions = ExportOptions();
        host.emplace();
    }
    void TearDown() override { EXPECT_TRUE(host->protocolErrors().empty()); }

    static std::int16_t send(UINT message, WPARAM command = 0) {
        return optionsDialogCallback(HostDouble::dialogWindow(), message, command, 0, 0);
    }

    // Made again where a test starts afresh.
    std::optional<HostDouble> host;
};

struct CheckBoxCase {
    int controlId;
    std::uint32_t mask;
};

// Pairs each check box with its bit, so the loops below can test a box against its own mask.
constexpr CheckBoxCase checkBoxCases[] = {
    {IDC_EXPORT_BEAMING, optBeaming},
    {IDC_COMMENTS, optComments},
    {IDC_STAFF_NUMBERS_AND_BARS, optStaffNumbersAndBars},
    {IDC_DEBUG_INFO, optDebugInfo},
    {IDC_LINE_BREAKS, optLineBreaks},
    {IDC_LYRICS, optLyrics},
};

TEST_F(OptionsDialog, FirstDialogShowsEveryBoxTickedButDebugInfo) {
    EXPECT_EQ(send(WM_INITDIALOG), 1);
    const std::map<int, UINT> expected = {
        {IDC_EXPORT_BEAMING, BST_CHECKED},
        {IDC_COMMENTS, BST_CHECKED},
        {IDC_STAFF_NUMBERS_AND_BARS, BST_CHECKED},
        {IDC_DEBUG_INFO, BST_UNCHECKED},
        {IDC_LINE_BREAKS, BST_CHECKED},
        {IDC_LYRICS, BST_CHECKED},
    };
    EXPECT_EQ(host->checks, expected);
    const std::map<int, std::string> texts = {{IDC_FONT_SIZE, "12"}, {IDC_DY, "0"}};
    EXPECT_EQ(host->texts, texts);
    EXPECT_EQ(exportOptions.word, 0x6Fu);
}

TEST_F(OptionsDialog, OpeningLoadsTheRememberedWordIntoTheOptionWord) {
    exportOptions.word = 0;
    exportOptions.remembered = optAccepted | optDebugInfo | optLineBreaks;
    send(WM_INITDIALOG);
    EXPECT_EQ(exportOptions.word, exportOptions.remembered);
    for (const CheckBoxCase& box : checkBoxCases) {
        const UINT expected = (exportOptions.remembered & box.mask) != 0 ? BST_CHECKED : BST_UNCHECKED;
        EXPECT_EQ(host->checks[box.controlId], expected) << "check box " << box.controlId;
    }
}

TEST_F(OptionsDialog, OpeningShowsTheCurrentLyricTexts) {
    std::snprintf(exportOptions.fontSizeText, lyricTextCapacity, "%s", "9");
    std::snprintf(exportOptions.dyText, lyricTextCapacity, "%s", "-2.5");
    send(WM_INITDIALOG);
    EXPECT_EQ(host->texts[IDC_FONT_SIZE], "9");
    EXPECT_EQ(host->texts[IDC_DY], "-2.5");
}

TEST_F(OptionsDialog, EachCheckBoxFlipsItsOwnBitOnly) {
    for (const CheckBoxCase& box : checkBoxCases) {
        exportOptions.word = 0x6F;
        EXPECT_EQ(send(WM_COMMAND, notified(box.controlId, 0)), 1);
        EXPECT_EQ(exportOptions.word, 0x6Fu ^ box.mask) << "check box " << box.controlId;
        send(WM_COMMAND, notified(box.controlId, 0x1234));
        EXPECT_EQ(exportOptions.word, 0x6Fu) << "check box " << box.controlId;
    }
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(OptionsDialog, OkReadsTheTextsAndEndsTheDialog) {
    send(WM_INITDIALOG);
    host->texts[IDC_FONT_SIZE] = "14";
    host->texts[IDC_DY] = "-2.5";
    host->clearCalls();
    EXPECT_EQ(send(WM_COMMAND, notified(IDOK, 0)), 1);
    const std::vector<std::string> calls = {
        "GetDlgItemTextA(dialog,1009,10)",
        "GetDlgItemTextA(dialog,1012,10)",
        "HostEndDialog(dialog)",
    };
    EXPECT_EQ(host->calls(), calls);
    EXPECT_STREQ(exportOptions.fontSizeText, "14");
    EXPECT_STREQ(exportOptions.dyText, "-2.5");
    EXPECT_EQ(exportOptions.word, 0x6Fu);
}

TEST_F(OptionsDialog, CancelClearsTheWholeWordAndStillReadsTheTexts) {
    send(WM_INITDIALOG);
    host->texts[IDC_FONT_SIZE] = "20";
    host->texts[IDC_DY] = "3";
    EXPECT_EQ(send(WM_COMMAND, notified(IDCANCEL, 0)), 1);
    EXPECT_EQ(exportOptions.word, 0u);
    EXPECT_STREQ(exportOptions.fontSizeText, "20");
    EXPECT_STREQ(exportOptions.dyText, "3");
    EXPECT_TRUE(host->dialogEnded);
    EXPECT_EQ(exportOptions.remembered, 0x6Fu);
}

// What OK stores is what the dialog shows when it opens again: the typed texts (cut to nine
// characters) and, once an export has remembered it, the option word of the clicked boxes.
TEST_F(OptionsDialog, StoredChoicesAreShownWhenTheDialogOpensAgain) {
    send(WM_INITDIALOG);
    host->texts[IDC_FONT_SIZE] = "14";
    host->texts[IDC_DY] = "-0.123456789";
    send(WM_COMMAND, notified(IDC_LYRICS, 0));
    send(WM_COMMAND, notified(IDC_DEBUG_INFO, 0));
    send(WM_COMMAND, notified(IDOK, 0));
    exportOptions.remembered = exportOptions.word;

    host.emplace();
    send(WM_INITDIALOG);
    const std::map<int, std::string> texts = {{IDC_FONT_SIZE, "14"}, {IDC_DY, "-0.123456"}};
    EXPECT_EQ(host->texts, texts);
    for (const CheckBoxCase& box : checkBoxCases) {
        const bool clicked = box.mask == optLyrics || box.mask == optDebugInfo;
        const bool ticked = ((defaultOptions & box.mask) != 0) != clicked;
        EXPECT_EQ(host->checks[box.controlId], ticked ? BST_CHECKED : BST_UNCHECKED)
            << "check box " << box.controlId;
    }
}

TEST_F(OptionsDialog, TextsLongerThanNineCharactersAreCut) {
    send(WM_INITDIALOG);
    host->texts[IDC_FONT_SIZE] = "1234567890123";
    host->texts[IDC_DY] = "-0.123456789";
    send(WM_COMMAND, IDOK);
    EXPECT_STREQ(exportOptions.fontSizeText, "123456789");
    EXPECT_STREQ(exportOptions.dyText, "-0.123456");
}

TEST_F(OptionsDialog, AboutShowsVersionAuthorsAndWebSiteInAnInformationBox) {
    const std::uint32_t word = exportOptions.word;
    EXPECT_EQ(send(WM_COMMAND, notified(IDC_ABOUT, 0)), 1);
    ASSERT_EQ(host->messageBoxes.size(), 1u);
    const HostDouble::MessageBox& box = host->messageBoxes[0];
    EXPECT_EQ(box.owner, HostDouble::dialogWindow());
    EXPECT_EQ(box.caption, "About Export to GUIDO Music Notation");
    EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(box.text, std::string("Version  0.9.\r\nWritten by the kelvane developers.\r\nMore at ") +
                            webAddress + "\r\n");
    EXPECT_EQ(exportOptions.word, word);
    EXPECT_FALSE(host->dialogEnded);
}

TEST_F(OptionsDialog, OtherCommandsAndMessagesAreLeftToTheHost) {
    const WPARAM commands[] = {notified(IDC_FONT_SIZE, editChanged), notified(IDC_DY, editChanged), 4, 1004,
                               1013};
    for (const WPARAM command : commands) {
        EXPECT_EQ(send(WM_COMMAND, command), 0) << "command " << command;
    }
    const UINT messages[] = {0x000F /* paint */, 0x0010 /* close */, 0x0112 /* system command */};
    for (const UINT message : messages) {
        EXPECT_EQ(send(message, IDCANCEL), 0) << "message " << message;
    }
    EXPECT_EQ(exportOptions.word, 0x6Fu);
    EXPECT_TRUE(host->calls().empty());
}

} // namespace
} // namespace kelvane
