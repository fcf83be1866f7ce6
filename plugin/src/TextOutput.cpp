#include "TextOutput.h"

#include <cstdarg>
#include <cstring>

namespace kelvane {

void TextOutput::write(const char* text) {
    outputBuffer_.writeText(file_, text, std::strlen(text));
}

void TextOutput::writeFormatted(const char* pattern, ...) {
    std::va_list arguments;
    va_start(arguments, pattern);
    // vsnprintf ends the text with a NUL even when it cuts it, so write can measure it with
    // strlen.
    std::vsnprintf(buffer_, sizeof buffer_, pattern, arguments);
    va_end(arguments);
    write(buffer_);
}

void TextOutput::placeHold(std::int32_t id) {
    outputBuffer_.placeHold(id);
}

bool TextOutput::insertAtHold(std::int32_t id, const char* text) {
    return outputBuffer_.insertAtHold(id, text, std::strlen(text));
}

void TextOutput::releaseHold(std::int32_t id) {
    outputBuffer_.releaseHold(file_, id);
}

} // namespace kelvane
