/*
 * Builds the bytes in one pass over the text, cutting comments off line by line and splitting the
 * rest at white space. Offsets that go back and text longer than the record throw
 * std::invalid_argument.
 */
#include "AnnotatedBytes.h"

#include <sstream>
#include <stdexcept>

namespace kelvane::test {

std::vector<unsigned char> annotatedBytes(const std::string& text, std::size_t size) {
    std::vector<unsigned char> bytes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find(';')));
        std::string word;
        while (words >> word) {
            if (word[0] == '@') {
                // Offsets are decimal, bytes hexadecimal: after two bytes, "@16" adds fourteen
                // zeros, while "@1" throws.
                const std::size_t offset = std::stoul(word.substr(1));
                if (offset < bytes.size()) {
                    throw std::invalid_argument("offset " + word + " lies behind bytes already given");
                }
                bytes.resize(offset, 0);
            } else {
                bytes.push_back(static_cast<unsigned char>(std::stoul(word, nullptr, 16)));
            }
        }
    }
    if (bytes.size() > size) {
        throw std::invalid_argument("more bytes than the record holds");
    }
    bytes.resize(size, 0);
    return bytes;
}

} // namespace kelvane::test
