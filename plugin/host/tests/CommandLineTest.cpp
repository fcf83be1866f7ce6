/*
 * Checks how argument lists become export requests, without running an export. Each test passes
 * its arguments through parse and looks at the settings, the help flag or the error text of the
 * result. Dialog actions are turned into short texts first, so that a whole sequence can be
 * compared at once and a failure prints readable steps.
 */
#include "CommandLine.h"
#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvane::host {
namespace {

using namespace optionsDialog;

// The fixed path is the default plug-in, which a test sees again unless its arguments contain
// --plugin.
CommandLineResult parse(const std::vector<std::string>& arguments) {
    return parseCommandLine(arguments, "/build/kelvane.fxt");
}

// Only the fields that count for the kind of action are put into the text, so a stray value in
// another field goes unnoticed.
std::string describe(const DialogAction& action) {
    switch (action.kind) {
    case DialogAction::Kind::setCheck:
        return (action.checked ? "tick " : "clear ") + std::to_string(action.controlId);
    case DialogAction::Kind::type:
        return "type " + std::to_string(action.controlId) + " " + action.text;
    case DialogAction::Kind::click:
        return "click " + std::to_string(action.controlId);
    }
    return "";
}

std::vector<std::string> actionsOf(const ExportRequest& request) {
    std::vector<std::string> described;
    for (const DialogAction& action : request.dialogActions) {
        described.push_back(describe(action));
    }
    return described;
}

TEST(CommandLine, OneExportWithDefaults) {
    const CommandLineResult result = parse({"song.json"});
    // Fatal on purpose: with an error there may be no export to index below.
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.settings.pluginPath, "/build/kelvane.fxt");
    ASSERT_EQ(result.settings.exports.size(), 1u);
    const ExportRequest& request = result.settings.exports[0];
    EXPECT_EQ(request.scorePath, "song.json");
    EXPECT_TRUE(request.dialogActions.empty());
    EXPECT_FALSE(request.cancelDialog || request.interactive || request.showDialog || request.force ||
                 request.cancelSave);
    EXPECT_FALSE(request.output);
}

// Options count on both sides of the score file. Beaming is ticked and later cleared, and both
// steps stay in the list, so contradicting options are neither merged nor reordered. The value
// -2.5 is taken as the text for --dy although it starts with a dash.
TEST(CommandLine, DialogOptionsBecomeActionsInTheirOrder) {
    const CommandLineResult result = parse({"--no-lyrics", "--beaming", "--comments", "--no-staff-numbers",
                                            "--debug-info", "--no-line-breaks", "--font-size", "14", "--dy",
                                            "-2.5", "--about", "song.json", "--no-beaming", "--lyrics"});
    ASSERT_EQ(result.error, "");
    const std::vector<std::string> expected = {"clear 1011", "tick 1005",  "tick 1006",    "clear 1007",
                                               "tick 1008",  "clear 1010", "type 1009 14", "type 1012 -2.5",
                                               "click 3",    "clear 1005", "tick 1011"};
    EXPECT_EQ(actionsOf(result.settings.exports[0]), expected);
}

// An export without a score file takes the one of the export before it: the second reuses a.json,
// the fourth c.json. The other options start afresh after --then, while the plug-in path holds for
// the whole command line.
TEST(CommandLine, ExportsAreSeparatedByThenAndReuseTheScore) {
    const CommandLineResult result =
        parse({"--plugin", "other.fxt", "a.json", "--no-lyrics", "-o", "a.gmn", "--then", "--output", "b.gmn",
               "--force", "--show-dialog", "--then", "c.json", "--cancel", "--then", "--interactive"});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.settings.pluginPath, "other.fxt");
    const std::vector<ExportRequest>& exports = result.settings.exports;
    ASSERT_EQ(exports.size(), 4u);
    EXPECT_EQ(exports[0].scorePath, "a.json");
    EXPECT_EQ(exports[0].output, "a.gmn");
    EXPECT_FALSE(exports[0].force);
    EXPECT_EQ(exports[1].scorePath, "a.json");
    EXPECT_TRUE(exports[1].dialogActions.empty()) << "dialog options belong to their own export";
    EXPECT_EQ(exports[1].output, "b.gmn");
    EXPECT_TRUE(exports[1].force && exports[1].showDialog);
    EXPECT_EQ(exports[2].scorePath, "c.json");
    EXPECT_TRUE(exports[2].cancelDialog);
    EXPECT_EQ(exports[3].scorePath, "c.json");
    EXPECT_TRUE(exports[3].interactive);
}

TEST(CommandLine, HelpWins) {
    EXPECT_TRUE(parse({"--help"}).help);
    // The unknown option after -h does not turn the request for help into an error.
    EXPECT_TRUE(parse({"x.json", "-h", "--bogus"}).help);
}

TEST(CommandLine, UnusableCommandLinesAreRefused) {
    // The texts must match exactly. The --lyric case shows that a shortened option name is not
    // accepted, and the last case that the conflict is also found in an export after --then.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no score file given"},
        {{"--no-lyrics"}, "no score file given"},
        {{"a.json", "b.json"},
         "two score files in one export (a.json, b.json); separate exports with --then"},
        {{"a.json", "--lyric"}, "unknown option --lyric"},
        {{"a.json", "--output"}, "--output needs a value"},
        {{"a.json", "--font-size", "12pt"}, "--font-size takes digits only: 12pt"},
        {{"a.json", "--plugin", "x.fxt", "--plugin", "y.fxt"}, "--plugin may be given once"},
        {{"a.json", "--interactive", "--cancel"},
         "--interactive leaves cancelling to the user; leave out --cancel and --cancel-save"},
        {{"a.json", "--then", "--interactive", "--cancel-save"},
         "--interactive leaves cancelling to the user; leave out --cancel and --cancel-save"},
    };
    for (const auto& [arguments, error] : cases) {
        // The empty case needs its own label, because back() on an empty vector is undefined.
        EXPECT_EQ(parse(arguments).error, error) << (arguments.empty() ? "(none)" : arguments.back());
    }
}

} // namespace
} // namespace kelvane::host
