#pragma once

#include "MidiFile.h"

#include "testsupport/AnnotatedBytes.h"

#include <string>
#include <vector>

namespace plim::test {

using testsupport::Bytes;

// An "MThd" chunk of the given format, track count and division.
Bytes header(int format, int tracks, int division);

// An "MTrk" chunk around the given event bytes.
Bytes track(const Bytes& events);

// A format 1 file with 480 ticks per quarter note and the given tracks' events (or format 0 for one).
Bytes midiFile(const std::vector<std::string>& tracks, int format = 1, int division = 480);

// The file the bytes hold, as the reader reads it; a file it refuses fails the test (and is empty).
MidiFile readMidi(const Bytes& bytes);

} // namespace plim::test
