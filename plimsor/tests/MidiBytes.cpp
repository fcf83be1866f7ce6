#include "MidiBytes.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace plim::test {

Bytes hex(const std::string& text) {
    Bytes bytes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find(';')));
        std::string word;
        while (words >> word) {
            if (word.size() != 2)
                throw std::invalid_argument("not a hex byte: " + word);
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
        }
    }
    return bytes;
}

namespace {

void bigEndian(Bytes& out, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

Bytes header(int format, int tracks, int division) {
    Bytes out = {'M', 'T', 'h', 'd'};
    bigEndian(out, 6, 4);
    bigEndian(out, static_cast<std::uint32_t>(format), 2);
    bigEndian(out, static_cast<std::uint32_t>(tracks), 2);
    bigEndian(out, static_cast<std::uint32_t>(division), 2);
    return out;
}

Bytes track(const Bytes& events) {
    Bytes out = {'M', 'T', 'r', 'k'};
    bigEndian(out, static_cast<std::uint32_t>(events.size()), 4);
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

Bytes midiFile(const std::vector<std::string>& tracks, int format, int division) {
    Bytes out = header(format, static_cast<int>(tracks.size()), division);
    for (const std::string& events : tracks) {
        const Bytes chunk = track(hex(events));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace plim::test
