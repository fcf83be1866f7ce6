#pragma once

#include "BatchRow.h"
#include "Problem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vostrel::cli {

// The page OUTDIR/index.html of a batch run: one row per GUIDO file the run meant to write (single
// files, parts and scores) with its status, its warnings counted by message, links to the GUIDO file
// and its log, and a picture of its first page. A static page that opens from the file system; the
// pictures are SVG files beside the GUIDO files, drawn by the renderer gmn2svg.
class BatchReport {
public:
    explicit BatchReport(std::filesystem::path outputDirectory);

    void add(BatchRow row);

    // Draws the first page of every GUIDO file written with the renderer (a gmn2svg command), then
    // writes index.html in place of an earlier one.
    Status write(const std::string& renderer);

private:
    // Runs the renderer on every GUIDO file written; its complaints go to OUTDIR/gmn2svg.log.
    void drawPictures(const std::string& renderer);
    std::string rowHtml(const BatchRow& row) const;

    std::filesystem::path outputDirectory_;
    std::vector<BatchRow> rows_;
};

} // namespace vostrel::cli
