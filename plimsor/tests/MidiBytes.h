#ifndef PLIM_TESTS_MIDIBYTES_H
#define PLIM_TESTS_MIDIBYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace plim::test {

using Bytes = std::vector<std::uint8_t>;

// Bytes written as annotated hex text: pairs of hex digits separated by blanks, ";" starting a comment
// that runs to the end of the line ("90 3c 50 ; note-on C4").
Bytes hex(const std::string& text);

// An "MThd" chunk of the given format, track count and division.
Bytes header(int format, int tracks, int division);

// An "MTrk" chunk around the given event bytes.
Bytes track(const Bytes& events);

// A format 1 file with 480 ticks per quarter note and the given tracks' events (or format 0 for one).
Bytes midiFile(const std::vector<std::string>& tracks, int format = 1, int division = 480);

// A whole file's bytes.
Bytes readFile(const std::string& path);

} // namespace plim::test

#endif
