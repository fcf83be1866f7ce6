/*
 * Loads the whole score file into memory and picks a parser from its first bytes, so the file's
 * extension plays no part. Zip is tested first, then XML, and what matches neither goes to
 * parseScore, an empty or blank file included. A failed read comes back as error text in the
 * result.
 */
#include "ScoreInput.h"

#include "MusicXmlReader.h"
#include "MxlContainer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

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

ScoreFileResult readScore(const std::string& path) {
    // Reads errno at the moment it is called, so it has to follow the failing operation before
    // anything else can change errno.
    const auto unreadable = [&path] {
        return ScoreFileResult{
            std::nullopt, path + ": cannot read the score file: " + std::strerror(errno), {}};
    };
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return unreadable();
    }
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // A folder opens, but reading it fails.
        return unreadable();
    }
    if (isZip(bytes)) {
        const MxlRootFile root = readMxlRootFile(bytes, path);
        return root.text ? parseMusicXml(*root.text, path) : ScoreFileResult{std::nullopt, root.error, {}};
    }
    return isXml(bytes) ? parseMusicXml(bytes, path) : parseScore(bytes, path);
}

} // namespace kelvane::host
