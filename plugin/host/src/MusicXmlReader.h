#pragma once

#include "ScoreFile.h"

#include <string>

namespace kelvane::host {

// Reads a score-partwise MusicXML document into the host's score: parts become staves (a part of
// two staves gives two), voices of a staff become its layers, pitches are concert pitches. name is
// used in messages; a fault is reported with its line and the path of the element at fault, and
// what the host cannot hold (dynamics, slurs, voices beyond the fourth, ...) is counted in warnings.
// Throws std::bad_alloc when memory runs out, also while the XML is parsed.
ScoreFileResult parseMusicXml(const std::string& text, const std::string& name);

} // namespace kelvane::host
