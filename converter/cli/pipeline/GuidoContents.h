#pragma once

#include <string_view>

namespace vostrel::cli {

// Whether a GUIDO text written by the converter holds any music: a note, a rest, an empty event or
// a bar line. Comments ("%" to the end of the line) and tags ("\name", its parameters in "<...>"
// and its ":id") do not count, nor do the brackets and braces of sequences and chords.
bool containsMusic(std::string_view gmn);

} // namespace vostrel::cli
