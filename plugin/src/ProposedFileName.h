#pragma once

#include <cstddef>

namespace kelvane {

// Capacity, NUL included, of the document window's title as the export command reads it.
constexpr int windowTitleCapacity = 255;

// Capacity, NUL included, of the proposed file name.
constexpr std::size_t proposedNameCapacity = 255;

// Writes into name (proposedNameCapacity bytes, caller-owned) the output file name proposed for a
// document window titled title: the name between the first "[" and "]" up to its last dot, with
// ".gmn" appended while shorter than 251 characters; "*.gmn" when the title holds no such name.
// Only the first windowTitleCapacity - 1 characters of title are looked at.
void proposeFileName(const char* title, char* name);

} // namespace kelvane
