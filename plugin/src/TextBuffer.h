#pragma once

#include <cstddef>

namespace kelvane {

// Size of the text buffer in which every formatted piece of the export is built.
constexpr std::size_t textBufferSize = 1024;

// The export's text buffer; the text functions write a NUL-terminated text into it.
using TextBuffer = char[textBufferSize];

} // namespace kelvane
