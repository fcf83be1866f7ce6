#include "GuidoContents.h"

#include <cctype>

namespace vostrel::cli {

namespace {

// The position after a tag that starts at `at` (the backslash).
std::size_t skipTag(std::string_view gmn, std::size_t at) {
    std::size_t i = at + 1;
    while (i < gmn.size() && std::isalnum(static_cast<unsigned char>(gmn[i])))
        ++i;
    if (i < gmn.size() && gmn[i] == ':') {
        while (++i < gmn.size() && std::isdigit(static_cast<unsigned char>(gmn[i]))) {
        }
    }
    while (i < gmn.size() && gmn[i] == ' ')
        ++i;
    if (i < gmn.size() && gmn[i] == '<') {
        bool quoted = false;
        for (; i < gmn.size() && (quoted || gmn[i] != '>'); ++i)
            quoted = gmn[i] == '"' ? !quoted : quoted;
        ++i;
    }
    return i;
}

} // namespace

bool containsMusic(std::string_view gmn) {
    for (std::size_t i = 0; i < gmn.size();) {
        const char c = gmn[i];
        if (c == '%') {
            const std::size_t end = gmn.find('\n', i);
            i = end == std::string_view::npos ? gmn.size() : end + 1;
        } else if (c == '\\') {
            i = skipTag(gmn, i);
        } else if ((c >= 'a' && c <= 'h') || c == '_' || c == '|') {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

} // namespace vostrel::cli
