#pragma once

#include <cstdint>

namespace kelvane {

// Bits of the option word.
constexpr std::uint32_t optAccepted = 0x01;            // the export runs (cleared by Cancel)
constexpr std::uint32_t optBeaming = 0x02;             // explicit beam groups
constexpr std::uint32_t optComments = 0x04;            // header comment and measure-number comments
constexpr std::uint32_t optStaffNumbersAndBars = 0x08; // staff tags and bar lines
constexpr std::uint32_t optDebugInfo = 0x10;           // option-code line and entry/note debug comments
constexpr std::uint32_t optLineBreaks = 0x20;          // extra line breaks
constexpr std::uint32_t optLyrics = 0x40;              // lyric tags

// Option word before the first export: every bit but optDebugInfo.
constexpr std::uint32_t defaultOptions = 0x6F;

// Capacity, NUL included, of the two lyric texts.
constexpr int lyricTextCapacity = 12;

// What the user chose before an export. One static instance lives while the plug-in is loaded, so
// the options of the last export are remembered between exports.
struct ExportOptions {
    std::uint32_t word = defaultOptions;         // read by the export; 0 after Cancel
    std::uint32_t remembered = defaultOptions;   // options of the last export that opened its file
    char fontSizeText[lyricTextCapacity] = "12"; // lyric font size in points, used verbatim
    char dyText[lyricTextCapacity] = "0";        // lyric vertical offset in half-spaces, used verbatim

    // Sets the lyric texts back to "12" and "0", as every export command does first.
    void resetLyricTexts();
};

// The plug-in's options; static, alive while the plug-in is loaded.
extern ExportOptions exportOptions;

} // namespace kelvane
