#include "BatchReport.h"

#include "files/FileReplacement.h"
#include "files/PathText.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

constexpr char kRendererLog[] = "gmn2svg.log";

std::string htmlText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A relative URL for a path below the page's folder: every byte but the unreserved ones and "/" is
// percent-encoded.
std::string relativeUrl(const fs::path& path, const fs::path& base) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : path.lexically_relative(base).generic_string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            url += c;
        else
            url += std::string("%") + kHex[byte >> 4] + kHex[byte & 15];
    }
    return url;
}

// A command-line argument for the system's shell.
std::string shellQuoted(const std::string& text) {
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

// The first page's picture that the renderer writes for a GUIDO file.
fs::path pictureOf(const fs::path& gmn) {
    return gmn.parent_path() / pathFromText(pathText(gmn.stem()) + "-1.svg");
}

// The warnings counted by their text (the place left out).
std::map<std::string, int> warningCounts(const std::vector<std::string>& warnings) {
    std::map<std::string, int> counts;
    for (const std::string& warning : warnings)
        ++counts[warning];
    return counts;
}

} // namespace

BatchReport::BatchReport(fs::path outputDirectory) : outputDirectory_(std::move(outputDirectory)) {}

void BatchReport::add(BatchRow row) {
    rows_.push_back(std::move(row));
}

void BatchReport::drawPictures(const std::string& renderer) {
    std::string command = shellQuoted(renderer);
    bool any = false;
    for (const BatchRow& row : rows_) {
        std::error_code ignored;
        // A picture of an earlier run must not stand for this run's file.
        fs::remove(pictureOf(row.gmn), ignored);
        if (row.ok) {
            command += " " + shellQuoted(pathText(row.gmn));
            any = true;
        }
    }
    if (!any)
        return;
    command += " >" + shellQuoted(pathText(outputDirectory_ / kRendererLog)) + " 2>&1";
    // The renderer's status says only whether every file was drawn; each row looks for its picture.
    [[maybe_unused]] const int status = std::system(command.c_str());
}

std::string BatchReport::rowHtml(const BatchRow& row) const {
    std::string html = std::string("<tr class=\"") + (row.ok ? "ok" : "failed") + "\">\n<td>" +
                       htmlText(row.source) + "</td>\n<td>";
    std::error_code ignored;
    if (fs::is_regular_file(row.gmn, ignored))
        html += "<a href=\"" + relativeUrl(row.gmn, outputDirectory_) + "\">" +
                htmlText(pathText(row.gmn.filename())) + "</a> ";
    if (fs::is_regular_file(row.log, ignored))
        html += "<a href=\"" + relativeUrl(row.log, outputDirectory_) + "\">log</a>";
    html += "</td>\n<td>" + std::string(row.ok ? "ok" : "failed: " + htmlText(row.problem)) + "</td>\n<td>";
    const std::map<std::string, int> warnings = warningCounts(row.warnings);
    if (!warnings.empty()) {
        html += "<ul>";
        for (const auto& [message, count] : warnings)
            html += "<li>" + std::to_string(count) + " &times; " + htmlText(message) + "</li>";
        html += "</ul>";
    }
    html += "</td>\n<td>";
    if (fs::is_regular_file(pictureOf(row.gmn), ignored))
        html += "<a href=\"" + relativeUrl(pictureOf(row.gmn), outputDirectory_) + "\"><img src=\"" +
                relativeUrl(pictureOf(row.gmn), outputDirectory_) + "\" alt=\"first page of " +
                htmlText(pathText(row.gmn.filename())) + "\"></a>";
    else if (row.ok)
        html += "no picture (see <a href=\"" + std::string(kRendererLog) + "\">" + kRendererLog + "</a>)";
    return html + "</td>\n</tr>\n";
}

Status BatchReport::write(const std::string& renderer) {
    drawPictures(renderer);
    int failed = 0;
    for (const BatchRow& row : rows_)
        failed += row.ok ? 0 : 1;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>vostrel batch report</title>\n<style>\n"
        "body { font-family: sans-serif; margin: 1em; }\n"
        "table { border-collapse: collapse; }\n"
        "td, th { border: 1px solid #ccc; padding: 0.3em; vertical-align: top; text-align: left; }\n"
        "tr.failed td:nth-child(3) { color: #b00; }\n"
        "img { width: 24em; background: white; }\n"
        "ul { margin: 0; padding-left: 1.2em; }\n"
        "</style>\n</head>\n<body>\n<h1>vostrel batch report</h1>\n<p>" +
        std::to_string(rows_.size()) + " GUIDO files, " + std::to_string(rows_.size() - failed) +
        " written, " + std::to_string(failed) +
        " failed.</p>\n<table>\n<thead><tr><th>input</th><th>GUIDO file and log</th><th>status</th>"
        "<th>warnings</th><th>first page</th></tr></thead>\n<tbody>\n";
    for (const BatchRow& row : rows_)
        html += rowHtml(row);
    html += "</tbody>\n</table>\n</body>\n</html>\n";
    return replaceFile(outputDirectory_ / "index.html", html);
}

} // namespace vostrel::cli
