/*
 * Turns annotated hex text into bytes: a line is cut at its first semicolon and split at blanks,
 * and a word either appends a byte or moves the end forward. The sized overload parses first and
 * pads afterwards.
 */
#include "testsupport/AnnotatedBytes.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

bool isHexByte(const std::string& word) {
    return word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
           std::isxdigit(static_cast<unsigned char>(word[1]));
}

bool isOffset(const std::string& word) {
    return word.size() > 1 && word[0] == '@' && word.find_first_not_of("0123456789", 1) == std::string::npos;
}

} // namespace

Bytes annotatedBytes(const std::string& text) {
    Bytes bytes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Without a semicolon find gives npos, and substr then keeps the whole line.
        std::istringstream words(line.substr(0, line.find(';')));
        for (std::string word; words >> word;) {
            if (isHexByte(word)) {
                bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
            } else if (isOffset(word)) {
                const std::size_t offset = std::stoul(word.substr(1));
                // An offset equal to the current size is accepted and adds nothing: "01 02 @2 03"
                // gives three bytes, while "01 02 @1" throws.
                if (offset < bytes.size())
                    throw std::invalid_argument("offset " + word + " lies behind bytes already given");
                bytes.resize(offset, 0);
            } else {
                throw std::invalid_argument("neither a hex byte nor an offset: " + word);
            }
        }
    }
    return bytes;
}

Bytes annotatedBytes(const std::string& text, std::size_t size) {
    Bytes bytes = annotatedBytes(text);
    if (bytes.size() > size)
        throw std::invalid_argument("more than " + std::to_string(size) + " bytes");
    bytes.resize(size, 0);
    return bytes;
}

} // namespace testsupport
