#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace kelvane::host {
namespace {

std::string readText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The control ids that resource.h defines, with the Win32 ones and the label id.
std::map<std::string, int> resourceIds() {
    std::map<std::string, int> ids = {{"IDOK", 1}, {"IDCANCEL", 2}, {"-1", -1}};
    const std::string header = readText(KELVANE_PLUGIN_SOURCE "/resource.h");
    const std::regex define(R"(#define\s+(\w+)\s+(\d+))");
    for (std::sregex_iterator match(header.begin(), header.end(), define), end; match != end; ++match) {
        ids[(*match)[1]] = std::stoi((*match)[2]);
    }
    return ids;
}

std::string describe(const DialogControl& control) {
    std::ostringstream text;
    text << static_cast<int>(control.kind) << " " << control.id << " \"" << control.text << "\" " << control.x
         << "," << control.y << "," << control.width << "," << control.height
         << (control.digitsOnly ? " digits" : "");
    return text.str();
}

// The host's copy of dialog 101 must be the dialog that the plug-in's resource script defines.
TEST(DialogTemplate, MatchesThePlugInsResourceScript) {
    const std::string script = readText(KELVANE_PLUGIN_SOURCE "/kelvane.rc");
    const std::map<std::string, int> ids = resourceIds();
    const std::smatch head = [&script] {
        std::smatch match;
        std::regex_search(
            script, match,
            std::regex(R"re((\w+) DIALOG 0, 0, (\d+), (\d+)\s+STYLE ([^\n]*)\s+CAPTION "([^"]*)"\s+)re"
                       R"re(FONT 8, "MS Sans Serif"\s+BEGIN([\s\S]*?)\nEND)re"));
        return match;
    }();
    ASSERT_FALSE(head.empty()) << "no dialog in the resource script";
    const DialogTemplate& dialog = *findDialogTemplate(optionsDialog::resourceId);
    EXPECT_EQ(ids.at(head[1]), dialog.resourceId);
    EXPECT_EQ(std::stoi(head[2]), dialog.width);
    EXPECT_EQ(std::stoi(head[3]), dialog.height);
    EXPECT_EQ(head[4], "DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU");
    EXPECT_EQ(head[5], dialog.caption);

    const std::string body = head[6];
    const std::regex line(R"re((DEFPUSHBUTTON|PUSHBUTTON|AUTOCHECKBOX|LTEXT|EDITTEXT)\s+(?:"([^"]*)",\s*)?)re"
                          R"re(([\w-]+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)(.*))re");
    const std::map<std::string, ControlKind> kinds = {{"DEFPUSHBUTTON", ControlKind::defaultButton},
                                                      {"PUSHBUTTON", ControlKind::button},
                                                      {"AUTOCHECKBOX", ControlKind::checkBox},
                                                      {"LTEXT", ControlKind::label},
                                                      {"EDITTEXT", ControlKind::edit}};
    std::vector<std::string> scripted;
    for (std::sregex_iterator match(body.begin(), body.end(), line), end; match != end; ++match) {
        const std::smatch& control = *match;
        const std::string styles = control[8];
        const bool tabStop = styles.find("WS_TABSTOP") != std::string::npos;
        EXPECT_EQ(tabStop, control[1] != "LTEXT") << control[0];
        scripted.push_back(describe({ids.at(control[3]), kinds.at(control[1]), control[2],
                                     std::stoi(control[4]), std::stoi(control[5]), std::stoi(control[6]),
                                     std::stoi(control[7]), styles.find("ES_NUMBER") != std::string::npos}));
    }
    std::vector<std::string> kept;
    for (const DialogControl& control : dialog.controls) {
        kept.push_back(describe(control));
    }
    EXPECT_EQ(scripted, kept);
}

TEST(DialogTemplate, VersionResourceNamesFileAndProductVersions) {
    const std::string script = readText(KELVANE_PLUGIN_SOURCE "/kelvane.rc");
    EXPECT_NE(script.find("FILEVERSION 0, 9, 0, 0"), std::string::npos);
    EXPECT_NE(script.find("PRODUCTVERSION 1, 0, 8, 0"), std::string::npos);
    EXPECT_NE(script.find("VALUE \"FileVersion\", \"0.9\""), std::string::npos);
    EXPECT_NE(script.find("VALUE \"ProductVersion\", \"1.0.8\""), std::string::npos);
}

TEST(DialogTemplate, OnlyTheOptionsDialogExists) {
    EXPECT_NE(findDialogTemplate(101), nullptr);
    EXPECT_EQ(findDialogTemplate(100), nullptr);
    EXPECT_EQ(findDialogTemplate(102), nullptr);
    const DialogTemplate& dialog = *findDialogTemplate(101);
    EXPECT_EQ(findControl(dialog, 1009)->text, "");
    EXPECT_TRUE(findControl(dialog, 1009)->digitsOnly);
    EXPECT_EQ(findControl(dialog, -1), nullptr) << "labels have no id to find them by";
    EXPECT_EQ(findControl(dialog, 1004), nullptr);
}

} // namespace
} // namespace kelvane::host
