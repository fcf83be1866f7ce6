/*
 * Runs the dialog runner against a recording callback in place of the plug-in's own. A test fills
 * the request, or scripts a terminal, then calls run, and compares the commands that reached the
 * callback with the state left in the dialog window. The callback has no object to write to, so
 * its log and its ending command are globals that SetUp resets before each test.
 */
#include "DialogRunner.h"
#include "DialogTemplate.h"
#include "HostWindow.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kelvane::host {
namespace {

using namespace optionsDialog;

// What the dialog callback below received, as "init" or "command ID" with " (edit changed)" for an
// edit field's notification.
std::vector<std::string> received;
// The command on which the callback ends the dialog besides OK and Cancel; 0 for none.
int endsOn = 0;

// Sets the state that the tests start from: beaming and lyrics ticked, font size 12, everything
// else as the window was built. After that it changes no control, so a changed box or text seen by
// a test was not its doing.
std::int16_t FINALE_CALL recordingCallback(HWND handle, UINT message, WPARAM command, LPARAM, std::int32_t) {
    HostWindow& dialog = *HostWindow::fromHandle(handle);
    if (message == WM_INITDIALOG) {
        received.push_back("init");
        dialog.control(beaming)->checked = true;
        dialog.control(lyrics)->checked = true;
        dialog.control(fontSize)->text = "12";
        return 1;
    }
    // A command message carries the control in the low word and the notification code in the high
    // word.
    const int controlId = LOWORD(command);
    received.push_back("command " + std::to_string(controlId) +
                       (HIWORD(command) == 0x0300 ? " (edit changed)" : ""));
    if (controlId == IDOK || controlId == IDCANCEL || controlId == endsOn) {
        dialog.ended = true;
    }
    return 1;
}

class DialogRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        endsOn = 0;
    }

    // Without a terminal the dialog is answered from the request, which must be filled in before
    // this call.
    DialogResult run(Terminal* terminal = nullptr) {
        DialogRunner runner(request, terminal, view, messages);
        return runner.run(dialog, recordingCallback);
    }

    ExportRequest request;
    HostWindow dialog{*findDialogTemplate(resourceId)};
    std::ostringstream view;
    std::ostringstream messages;
};

// Asks for a state, not for a click; whether a click is needed depends on what the box shows.
DialogAction tick(int controlId, bool checked) {
    return {DialogAction::Kind::setCheck, controlId, checked, ""};
}

// Lyrics is already ticked and debug info already clear, so neither gets a command. Comments
// (1006) and beaming (1005) differ from the wish and get one each, in the order asked, before OK
// (1).
TEST_F(DialogRunnerTest, ClicksOnlyTheBoxesThatShowTheOtherStateThenOk) {
    request.dialogActions = {tick(lyrics, true), tick(comments, true), tick(beaming, false),
                             tick(debugInfo, false)};
    const DialogResult result = run();
    const std::vector<std::string> expected = {"init", "command 1006", "command 1005", "command 1"};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(result.closedWith, IDOK);
    EXPECT_TRUE(result.endedByPlugin);
    EXPECT_TRUE(dialog.control(comments)->checked);
    EXPECT_FALSE(dialog.control(beaming)->checked);
    EXPECT_TRUE(dialog.control(lyrics)->checked);
}

// Each typed text gives one notification, however many characters it has. The "x" of "1x4" is
// dropped and the rest kept, while dy takes a sign and a point. The About button does not end the
// dialog, so the cancel still follows as command 2.
TEST_F(DialogRunnerTest, TypingReplacesTheTextAndTellsTheDialog) {
    request.dialogActions = {{DialogAction::Kind::type, dy, false, "-2.5"},
                             {DialogAction::Kind::type, fontSize, false, "1x4"},
                             {DialogAction::Kind::click, about, false, ""}};
    request.cancelDialog = true;
    const DialogResult result = run();
    const std::vector<std::string> expected = {"init", "command 1012 (edit changed)",
                                               "command 1009 (edit changed)", "command 3", "command 2"};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(dialog.control(dy)->text, "-2.5");
    EXPECT_EQ(dialog.control(fontSize)->text, "14") << "the font size field takes digits only";
    EXPECT_EQ(result.closedWith, IDCANCEL);
}

// The callback ends the dialog on the comments box, so neither the line breaks box nor OK is sent.
// A closedWith of 0 tells this apart from an end by OK or Cancel.
TEST_F(DialogRunnerTest, NothingIsSentAfterTheDialogEnded) {
    endsOn = comments;
    request.dialogActions = {tick(comments, true), tick(lineBreaks, true)};
    const DialogResult result = run();
    EXPECT_EQ(received, (std::vector<std::string>{"init", "command 1006"}));
    EXPECT_TRUE(result.endedByPlugin);
    EXPECT_EQ(result.closedWith, 0);
}

// Comments is printed clear although the request ticks it, because the view is written after the
// dialog's setup and before the first action.
TEST_F(DialogRunnerTest, ShowsTheDialogAsItOpened) {
    request.showDialog = true;
    request.dialogActions = {tick(comments, true)};
    run();
    EXPECT_EQ(view.str(), "== Export to GUIDO Music Notation ==\n"
                          " 4 [x] Export beaming           1 <OK>\n"
                          " 5 [ ] Comments                 2 <Cancel>\n"
                          " 6 [ ] Staff numbers and bars\n"
                          " 8 [ ] Additional line breaks\n"
                          " 9 [x] Lyrics\n"
                          "     font size 10 [12    ] pt dy 11 [       ] hs\n"
                          " 7 [ ] Debug Info               3 <About...>\n");
}

// The typed numbers are those printed beside the controls, not control ids. 9 switches lyrics off;
// 10 and 11 each take the next line as their text, so "2x3" becomes 23. "42" and "ok" name no
// control, send nothing and leave the dialog open until 1 presses OK.
TEST_F(DialogRunnerTest, InteractiveUserPicksControlsByNumber) {
    std::istringstream input("9\n10\n2x3\n11\n-1.5\n42\nok\n1\n");
    std::ostringstream output;
    Terminal terminal{input, output};
    const DialogResult result = run(&terminal);
    const std::vector<std::string> expected = {"init", "command 1011", "command 1009 (edit changed)",
                                               "command 1012 (edit changed)", "command 1"};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(result.closedWith, IDOK);
    EXPECT_FALSE(dialog.control(lyrics)->checked);
    EXPECT_EQ(dialog.control(fontSize)->text, "23");
    EXPECT_EQ(dialog.control(dy)->text, "-1.5");
    const std::string shown = output.str();
    EXPECT_NE(shown.find("font size [12]: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("dy []: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("No control has the number \"42\".\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("No control has the number \"ok\".\n"), std::string::npos) << shown;
    // The remark about digits goes to the messages stream, apart from the prompts on the terminal.
    EXPECT_EQ(messages.str(), "kelvane-host: the font size field takes digits only\n");
}

// After the one line is used up, the end of input counts as Cancel, so the dialog cannot wait
// forever. The box ticked before that was still sent.
TEST_F(DialogRunnerTest, ClosedTerminalCancelsTheDialog) {
    std::istringstream input("5\n");
    std::ostringstream output;
    Terminal terminal{input, output};
    const DialogResult result = run(&terminal);
    EXPECT_EQ(received, (std::vector<std::string>{"init", "command 1006", "command 2"}));
    EXPECT_EQ(result.closedWith, IDCANCEL);
}

} // namespace
} // namespace kelvane::host
