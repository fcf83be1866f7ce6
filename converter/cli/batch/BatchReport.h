#pragma once

#include "BatchRow.h"
#include "Problem.h"
#include "RendererProcess.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vostrel::cli {

// The page OUTDIR/index.html of a batch run: one row per GUIDO file the run meant to write (single
// files, parts and scores) with its status, its warnings counted by message, links to the GUIDO file
// and its log, and a thumbnail of its first page that links to its pages. The rows whose file was not
// written come first, then those whose pictures could not be drawn, each with the reason, then the
// others, each group in the order of the run. A static page that opens from the file system; the
// pictures (SVG pages NAME-N.svg and the thumbnail NAME-thumbnail.png beside NAME.gmn) are drawn by
// the renderer gmn2svg, whose messages go to OUTDIR/gmn2svg.log.
class BatchReport {
public:
    explicit BatchReport(std::filesystem::path outputDirectory);

    void add(BatchRow row);

    // What became of the pictures and of the page.
    struct Outcome {
        // A failure when the renderer could not be started or ended abnormally.
        Status pictures;
        Status page;
    };

    // Draws the pictures of every GUIDO file written with the renderer, showing its progress on the
    // stream (not owned) as a batch run does (quiet or not), then writes index.html in place of an
    // earlier one, also when the pictures could not be drawn.
    Outcome write(const RendererCommand& renderer, std::FILE* stream, bool quiet);

private:
    // What the renderer made of a row's GUIDO file.
    struct Drawing {
        int pageCount = 0;
        bool thumbnail = false;
        // The renderer's message about the file: why it was not drawn, or a note on how it was.
        std::string message;
    };

    Status drawPictures(const RendererCommand& renderer, std::FILE* stream, bool quiet);
    // Takes the renderer's messages about each file from its log.
    void readRendererLog();
    // "failed" (not written), "undrawn" (written, no picture) or "ok".
    static const char* rowKind(const BatchRow& row, const Drawing& drawing);
    std::string rowHtml(const BatchRow& row, const Drawing& drawing) const;
    std::string pictureHtml(const BatchRow& row, const Drawing& drawing) const;

    std::filesystem::path outputDirectory_;
    std::vector<BatchRow> rows_;
    std::vector<Drawing> drawings_;
};

} // namespace vostrel::cli
