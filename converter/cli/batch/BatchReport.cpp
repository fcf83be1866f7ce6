#include "BatchReport.h"

#include "BatchProgress.h"
#include "files/FileReplacement.h"
#include "files/PathText.h"
#include "files/TemporaryFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <utility>

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

constexpr char rendererLog[] = "gmn2svg.log";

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
    static const char hex[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : path.lexically_relative(base).generic_string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            url += c;
        else
            url += std::string("%") + hex[byte >> 4] + hex[byte & 15];
    }
    return url;
}

// The width of the thumbnails, in pixels: small enough that the page of a corpus stays small.
constexpr int thumbnailWidth = 240;

// A path below the page's folder as the renderer is given it, relative to that folder (where the
// renderer runs) and with "/" between folders, which the renderer reads on every system.
std::string relativeText(const fs::path& path, const fs::path& base) {
    return path.lexically_relative(base).lexically_normal().generic_u8string();
}

// A path the renderer printed (relative to the page's folder), in the form relativeText gives.
std::string printedText(const fs::path& path) {
    return path.lexically_normal().generic_u8string();
}

fs::path thumbnailOf(const fs::path& gmn) {
    return gmn.parent_path() / pathFromText(pathText(gmn.stem()) + "-thumbnail.png");
}

fs::path pageOf(const fs::path& gmn, int page) {
    return gmn.parent_path() / pathFromText(pathText(gmn.stem()) + "-" + std::to_string(page) + ".svg");
}

// The width and height of a PNG image from its header, or 0 0 when it cannot be read.
std::pair<unsigned, unsigned> pngSize(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return {0, 0};
    const auto word = [&](int at) {
        return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) |
               (unsigned{header[at + 2]} << 8) | unsigned{header[at + 3]};
    };
    return {word(16), word(20)};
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

Status BatchReport::drawPictures(const RendererCommand& renderer, std::FILE* stream, bool quiet) {
    drawings_.assign(rows_.size(), Drawing{});
    // The rows to draw, in order, and each one's place among them by its GUIDO file.
    std::vector<std::size_t> drawn;
    std::map<std::string, std::size_t> byFile;
    std::string list;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        std::error_code ignored;
        // Pictures of an earlier run must not stand for this run's file.
        fs::remove(pageOf(rows_[i].gmn, 1), ignored);
        fs::remove(thumbnailOf(rows_[i].gmn), ignored);
        if (!rows_[i].ok)
            continue;
        const std::string name = relativeText(rows_[i].gmn, outputDirectory_);
        byFile[name] = drawn.size();
        drawn.push_back(i);
        list += name + "\n";
    }
    if (drawn.empty())
        return {};
    if (!renderer.problem.empty())
        return Status::failure("the pictures are not drawn: " + renderer.problem);
    TemporaryFile listFile(TemporaryFile::Kind::named, pathText(outputDirectory_ / "gmn2svg.list"));
    if (!listFile.isOpen() || !listFile.write(list))
        return Status::failure("the pictures are not drawn: cannot write the list of files to draw in " +
                               pathText(outputDirectory_) + ": " +
                               (listFile.isOpen() ? std::strerror(errno) : listFile.problem()));
    RendererProcess process(renderer,
                            {"--thumbnail", std::to_string(thumbnailWidth), "--list",
                             pathText(pathFromText(listFile.path()).filename())},
                            outputDirectory_, outputDirectory_ / rendererLog);
    if (!process.started())
        return Status::failure("the pictures are not drawn: cannot start the renderer " + renderer.program +
                               ": " + process.problem());
    BatchProgress progress(stream, quiet);
    progress.startDrawing(1, static_cast<int>(drawn.size()), pathText(rows_[drawn.front()].gmn));
    static const std::regex pictureName(R"((.*)-(thumbnail\.png|(\d+)\.svg))");
    for (std::string line; process.readLine(line);) {
        const fs::path picture = pathFromText(line);
        std::smatch parts;
        const std::string name = pathText(picture.filename());
        if (!std::regex_match(name, parts, pictureName))
            continue;
        const auto found =
            byFile.find(printedText(picture.parent_path() / pathFromText(parts[1].str() + ".gmn")));
        if (found == byFile.end())
            continue;
        Drawing& drawing = drawings_[drawn[found->second]];
        if (parts[3].matched) {
            drawing.pageCount = std::max(drawing.pageCount, std::stoi(parts[3].str()));
            continue;
        }
        drawing.thumbnail = true;
        // The renderer names the pictures in the order of the files: this file is done.
        if (found->second + 1 < drawn.size())
            progress.startDrawing(static_cast<int>(found->second + 2), static_cast<int>(drawn.size()),
                                  pathText(rows_[drawn[found->second + 1]].gmn));
    }
    const int status = process.wait();
    readRendererLog();
    int pictures = 0;
    for (const std::size_t i : drawn)
        pictures += drawings_[i].pageCount > 0 ? 1 : 0;
    progress.finishDrawing(pictures, static_cast<int>(drawn.size()) - pictures);
    // 0: every file drawn; 1: some not, each named in the log. Where the system cannot tell how it
    // ended, the rows say what was drawn.
    if (status != 0 && status != 1 && status != RendererProcess::unknownEnd)
        return Status::failure(
            "the renderer " + renderer.program + " ended abnormally (" +
            (status < 0 ? std::string("killed by a signal") : "exit status " + std::to_string(status)) +
            "); see " + pathText(outputDirectory_ / rendererLog));
    return {};
}

void BatchReport::readRendererLog() {
    std::ifstream log(outputDirectory_ / rendererLog);
    std::map<std::string, std::size_t> byPrefix;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].ok)
            byPrefix["gmn2svg: " + relativeText(rows_[i].gmn, outputDirectory_) + ":"] = i;
    for (std::string line; std::getline(log, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t end = line.find(".gmn:");
        if (end == std::string::npos)
            continue;
        const auto found = byPrefix.find(line.substr(0, end + 5));
        if (found == byPrefix.end())
            continue;
        std::string& message = drawings_[found->second].message;
        std::string text = line.substr(end + 5);
        text.erase(0, text.find_first_not_of(' '));
        message += (message.empty() ? "" : "; ") + text;
    }
}

std::string BatchReport::pictureHtml(const BatchRow& row, const Drawing& drawing) const {
    const std::string name = htmlText(pathText(row.gmn.filename()));
    if (drawing.pageCount == 0)
        return "no picture" + (drawing.message.empty() ? std::string() : ": " + htmlText(drawing.message)) +
               " (see <a href=\"" + std::string(rendererLog) + "\">" + rendererLog + "</a>)";
    std::string html;
    const std::string first = relativeUrl(pageOf(row.gmn, 1), outputDirectory_);
    if (drawing.thumbnail) {
        const auto [width, height] = pngSize(thumbnailOf(row.gmn));
        html += "<a href=\"" + first + "\"><img src=\"" +
                relativeUrl(thumbnailOf(row.gmn), outputDirectory_) + "\" width=\"" + std::to_string(width) +
                "\" height=\"" + std::to_string(height) + "\" loading=\"lazy\" alt=\"first page of " + name +
                "\"></a>";
    }
    html += "<div>" + std::to_string(drawing.pageCount) + (drawing.pageCount == 1 ? " page:" : " pages:");
    for (int page = 1; page <= drawing.pageCount; ++page)
        html += " <a href=\"" + relativeUrl(pageOf(row.gmn, page), outputDirectory_) + "\">" +
                std::to_string(page) + "</a>";
    html += "</div>";
    if (!drawing.message.empty())
        html += "<div class=\"note\">" + htmlText(drawing.message) + "</div>";
    return html;
}

const char* BatchReport::rowKind(const BatchRow& row, const Drawing& drawing) {
    return row.noMusic ? "nomusic" : !row.ok ? "failed" : drawing.pageCount == 0 ? "undrawn" : "ok";
}

std::string BatchReport::rowHtml(const BatchRow& row, const Drawing& drawing) const {
    std::string html = std::string("<tr class=\"") + rowKind(row, drawing) + "\">\n<td>" +
                       htmlText(row.source) + "</td>\n<td>";
    std::error_code ignored;
    if (fs::is_regular_file(row.gmn, ignored))
        html += "<a href=\"" + relativeUrl(row.gmn, outputDirectory_) + "\">" +
                htmlText(pathText(row.gmn.filename())) + "</a> ";
    if (fs::is_regular_file(row.log, ignored))
        html += "<a href=\"" + relativeUrl(row.log, outputDirectory_) + "\">log</a>";
    html += "</td>\n<td>" +
            std::string(row.ok        ? "ok"
                        : row.noMusic ? "no music"
                                      : "failed: " + htmlText(row.problem)) +
            "</td>\n<td>";
    const std::map<std::string, int> warnings = warningCounts(row.warnings);
    if (!warnings.empty()) {
        html += "<ul>";
        for (const auto& [message, count] : warnings)
            html += "<li>" + std::to_string(count) + " &times; " + htmlText(message) + "</li>";
        html += "</ul>";
    }
    html += "</td>\n<td>";
    if (row.ok)
        html += pictureHtml(row, drawing);
    return html + "</td>\n</tr>\n";
}

BatchReport::Outcome BatchReport::write(const RendererCommand& renderer, std::FILE* stream, bool quiet) {
    const Status pictures = drawPictures(renderer, stream, quiet);
    int failed = 0;
    int noMusic = 0;
    int undrawn = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        failed += rows_[i].ok || rows_[i].noMusic ? 0 : 1;
        noMusic += rows_[i].noMusic ? 1 : 0;
        undrawn += rows_[i].ok && drawings_[i].pageCount == 0 ? 1 : 0;
    }
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>vostrel batch report</title>\n<style>\n"
        "body { font-family: sans-serif; margin: 1em; }\n"
        "table { border-collapse: collapse; }\n"
        "td, th { border: 1px solid #ccc; padding: 0.3em; vertical-align: top; text-align: left; }\n"
        "td { max-width: 22em; overflow-wrap: anywhere; }\n"
        "tr.failed td:nth-child(3), tr.undrawn td:nth-child(5) { color: #b00; }\n"
        "img { display: block; background: white; border: 1px solid #eee; }\n"
        ".note { color: #666; font-size: smaller; max-width: 240px; }\n"
        "ul { margin: 0; padding-left: 1.2em; }\n"
        "</style>\n</head>\n<body>\n<h1>vostrel batch report</h1>\n<p>" +
        std::to_string(rows_.size()) + " GUIDO files, " + std::to_string(rows_.size() - failed - noMusic) +
        " written, " + (noMusic == 0 ? "" : std::to_string(noMusic) + " without music, ") +
        std::to_string(failed) + " failed; pictures of " +
        std::to_string(rows_.size() - failed - noMusic - undrawn) + ", " + std::to_string(undrawn) +
        " not drawn. Failures first.</p>\n<table>\n<thead><tr><th>input</th><th>GUIDO file and log</th>"
        "<th>status</th><th>warnings</th><th>first page</th></tr></thead>\n<tbody>\n";
    // Failed conversions first, then the files that could not be drawn, then the others, and last the
    // conversions without music.
    for (const std::string kind : {"failed", "undrawn", "ok", "nomusic"})
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rowKind(rows_[i], drawings_[i]) == kind)
                html += rowHtml(rows_[i], drawings_[i]);
    html += "</tbody>\n</table>\n</body>\n</html>\n";
    return {pictures, replaceFile(outputDirectory_ / "index.html", html)};
}

} // namespace vostrel::cli
