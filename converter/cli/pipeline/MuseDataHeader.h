#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vostrel::cli {

// What a MuseData part says about itself: the reference records at its top ("@@@KEY: value"), and
// those of the trailer of the file it comes from, and the fixed header lines, the first eleven lines
// that are not comments.
struct MuseDataHeader {
    // Reference records by key ("COM" composer, "OPR" work, "OTL" movement, "title" a pattern of
    // "@{KEY}" references); the first record of a key counts, the part's before the trailer's.
    std::map<std::string, std::string> reference;
    // Header lines 7, 8 and 9, without trailing blanks.
    std::string workTitle;
    std::string movementTitle;
    std::string partName;

    // The reference "title" pattern, else "OPR" and "OTL", else the work and movement titles of the
    // header, with their "@{KEY}" references filled in from the reference records; parts and
    // references that are missing are left out.
    std::string title() const;
    // The reference "COM", or an empty text.
    std::string composer() const;
};

// Whether the text ends a part's music like MuseData: a line "/END" or "/FINE" outside the comment
// blocks.
bool endsLikeMuseData(std::string_view text);

// Reads the reference records and header lines of one part's text (LF or CR LF line ends), and the
// reference records of the trailer of its file.
MuseDataHeader readMuseDataHeader(std::string_view text, std::string_view trailer = {});

} // namespace vostrel::cli
