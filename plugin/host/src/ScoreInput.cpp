#include "ScoreInput.h"

#ifndef _WIN32
#include "MusicXmlReader.h"
#include "MxlContainer.h"
#endif

#include "StandardStream.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvane::host {

namespace {

bool isZip(const std::string& bytes) {
    return bytes.compare(0, 4, "PK\x03\x04") == 0;
}

bool isXml(const std::string& bytes) {
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    // A UTF-8 byte order mark may stand in front.
    return first != std::string::npos &&
           (bytes[first] == '<' || bytes.compare(first, 3, "\xEF\xBB\xBF") == 0);
}

} // namespace

ScoreFileResult readScore(const std::string& file) {
    const std::string path = scoreName(file);
    const auto unreadable = [&path] {
        return ScoreFileResult{
            std::nullopt, path + ": cannot read the score file: " + std::strerror(errno), {}};
    };
    std::ifstream opened;
    if (file != standardInputName) {
        opened.open(file, std::ios::binary);
        if (!opened) {
            return unreadable();
        }
    }
#ifdef _WIN32
    if (file == standardInputName) {
        _setmode(_fileno(stdin), _O_BINARY);
    }
#endif
    std::istream& in = file == standardInputName ? std::cin : opened;
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // A folder opens, but reading it fails.
        return unreadable();
    }
#ifdef _WIN32
    // The MusicXML libraries are not part of the Windows build.
    if (isZip(bytes) || isXml(bytes)) {
        return ScoreFileResult{std::nullopt, path + ": MusicXML score files are not read on Windows", {}};
    }
    return parseScore(bytes, path);
#else
    if (isZip(bytes)) {
        const MxlRootFile root = readMxlRootFile(bytes, path);
        return root.text ? parseMusicXml(*root.text, path) : ScoreFileResult{std::nullopt, root.error, {}};
    }
    return isXml(bytes) ? parseMusicXml(bytes, path) : parseScore(bytes, path);
#endif
}

} // namespace kelvane::host
