#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel::cli {

// One part of a MuseData file, as one library call converts it.
struct Part {
    // The user's file as the command line names it ("-" for standard input).
    std::string path;
    // How messages name the file ("standard input" for "-").
    std::string source;
    // Counted from 1 over the parts of one work (a file, or every file of a score).
    std::size_t number = 1;
    // The part's text: a view into the text of its file, which the pipeline holds while it runs.
    std::string_view text;
    // Lines of the file before the part's first line.
    int lineOffset = 0;
    // The trailer of the multi-part file the part was cut from (reference records of the work): a
    // view into the file's text like the part's, empty when there is none.
    std::string_view trailer;
    // The file converted as it is, not cut: it must hold some music.
    bool whole = false;
    // The library reads the file itself; otherwise it reads a copy of the text (always for standard
    // input).
    bool readByLibrary = false;
    // The program has read the file: text holds it, also when the library reads the file itself.
    bool textRead = false;

    // How messages name the part: "part N", with its instrument in parentheses when its header names
    // one.
    std::string label() const;
};

// How messages name the file that the command line names: the path, or "standard input" for "-".
std::string sourceName(const std::string& path);

// How the files of a work are cut into parts.
enum class Cutting {
    // Every file is converted as it is, read by the library but for standard input (one file into
    // one GUIDO file).
    none,
    // A file published with several parts is cut into them; any other file is converted as it is
    // (batch mode).
    multiPartFiles,
    // Every file gives its parts, each a part of one score, even a file of one part (score mode).
    always,
};

// The parts of one file whose text has been read (none: the library reads the file itself),
// numbered on from firstNumber. This is the one place where files are cut into parts.
std::vector<Part> partsOf(const std::string& path, const std::string* text, Cutting cutting,
                          std::size_t firstNumber);

} // namespace vostrel::cli
