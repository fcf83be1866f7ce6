#include "Console.h"

#include "pipeline/ConversionLog.h"

namespace vostrel::cli {

namespace {

// The length of the well-formed UTF-8 character of two or more bytes at `at` that is no C1 control
// character, or 0.
std::size_t characterLength(const std::string& text, std::size_t at) {
    const auto byte = [&text](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    unsigned long code = lead & (0x7F >> length);
    for (std::size_t index = at + 1; index < at + length; ++index) {
        if ((byte(index) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(index) & 0x3F);
    }
    // Overlong forms, surrogates, code points beyond Unicode and C1 controls are no text.
    const unsigned long smallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    const bool wellFormed =
        code >= smallest[length] && !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
    return wellFormed ? length : 0;
}

} // namespace

namespace {

std::string printable(const std::string& text, bool keepLineEnds) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // A line end of a log written in text mode on Windows stays one.
        const bool lineEnd = byte == '\n' || (byte == '\r' && text.compare(at + 1, 1, "\n") == 0);
        if ((byte >= 0x20 && byte < 0x7F) || (lineEnd && keepLineEnds)) {
            shown += text[at++];
            continue;
        }
        const std::size_t length = byte >= 0x80 ? characterLength(text, at) : 0;
        if (length > 0) {
            shown.append(text, at, length);
            at += length;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        shown += escape;
        ++at;
    }
    return shown;
}

} // namespace

std::string printableText(const std::string& text) {
    return printable(text, false);
}

std::string printableLines(const std::string& text) {
    return printable(text, true);
}

Console::Console(Verbosity verbosity, std::FILE* stream) : verbosity_(verbosity), stream_(stream) {}

void Console::error(const std::string& text) const {
    std::fprintf(stream_, "vostrel: %s\n", printableText(text).c_str());
}

void Console::warnings(const std::string& log, const std::string& file, int lineOffset) const {
    if (verbosity_ == Verbosity::quiet)
        return;
    for (Problem warning : warningsAt(log, file, lineOffset)) {
        warning.reason = "warning: " + warning.reason;
        error(warning.text());
    }
}

void Console::log(const std::string& text) const {
    if (verbosity_ == Verbosity::verbose)
        std::fputs(printableLines(text).c_str(), stream_);
}

} // namespace vostrel::cli
