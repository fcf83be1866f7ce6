#include "PrintableOutput.h"

#include <cstdio>

namespace kelvane::host {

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
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    unsigned long code = lead & (0x7F >> length);
    for (std::size_t index = at + 1; index < at + length; ++index) {
        if ((byte(index) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(index) & 0x3F);
    }
    // Overlong forms, surrogates, code points beyond Unicode and C1 controls are no text.
    const unsigned long smallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    const bool wellFormed =
        code >= smallest[length] && !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
    return wellFormed ? length : 0;
}

std::string printable(const std::string& text, bool keepLineFeeds) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte >= 0x20 && byte < 0x7F) || (byte == '\n' && keepLineFeeds)) {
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

PrintableOutput::PrintableOutput(std::streambuf& target) : target_(target) {}

PrintableOutput::~PrintableOutput() {
    sync();
}

PrintableOutput::int_type PrintableOutput::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    pending_ += traits_type::to_char_type(character);
    if (pending_.back() == '\n') {
        passOn();
    }
    return character;
}

int PrintableOutput::sync() {
    passOn();
    return target_.pubsync();
}

void PrintableOutput::passOn() {
    const std::string shown = printable(pending_, true);
    target_.sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
    pending_.clear();
}

} // namespace kelvane::host
