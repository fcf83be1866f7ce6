#include "ScoreInput.h"

#ifndef _WIN32
#include "MusicXmlReader.h"
#include "MxlContainer.h"
#endif

#include "ScoreLimits.h"
#include "StandardStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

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

// The size of a regular file, or 0 (standard input, a device, a pipe).
std::uintmax_t regularSize(const std::string& file) {
    std::error_code error;
    if (file == standardInputName || !std::filesystem::is_regular_file(file, error)) {
        return 0;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

enum class Reading { complete, tooLarge, failed };

// Reads the whole of in into bytes: at most the limit of the kind of file it turns out to be (a
// JSON score until its first character says otherwise), which becomes limit. A file whose size is
// known (size, or 0) is refused at once when it is larger.
Reading readBounded(std::istream& in, std::uintmax_t size, std::string& bytes, std::size_t& limit) {
    limit = largestJsonScore;
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (isZip(bytes) || isXml(bytes)) {
            limit = largestScoreText;
        }
        if (bytes.size() > limit || size > limit) {
            return Reading::tooLarge;
        }
        if (size > bytes.capacity()) {
            bytes.reserve(static_cast<std::size_t>(size));
        }
    }
    return in.bad() ? Reading::failed : Reading::complete;
}

std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

#ifndef _WIN32
ScoreFileResult readMusicXml(const std::string& text, const std::string& name) {
    if (const std::optional<std::string> beyond = markupBeyondLimit(text)) {
        return ScoreFileResult{std::nullopt, name + ": " + *beyond, {}};
    }
    return parseMusicXml(text, name);
}
#endif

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
    try {
        std::string bytes;
        std::size_t limit = 0;
        const Reading reading = readBounded(in, regularSize(file), bytes, limit);
        // A folder opens, but reading it fails.
        if (reading == Reading::failed) {
            return unreadable();
        }
        if (reading == Reading::tooLarge) {
            return ScoreFileResult{std::nullopt,
                                   path + ": larger than " + mebibytes(limit) + ", the most a " +
                                       (limit == largestJsonScore ? "JSON score file" : "MusicXML file") +
                                       " may have; refused",
                                   {}};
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
            bytes = std::string();
            return root.text ? readMusicXml(*root.text, path) : ScoreFileResult{std::nullopt, root.error, {}};
        }
        return isXml(bytes) ? readMusicXml(bytes, path) : parseScore(bytes, path);
#endif
    } catch (const std::bad_alloc&) {
        // Everything read so far is given back on the way here.
        return ScoreFileResult{std::nullopt, path + ": out of memory while reading the score file", {}};
    }
}

} // namespace kelvane::host
