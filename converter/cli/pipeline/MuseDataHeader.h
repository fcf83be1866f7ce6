#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vostrel::cli {

// What a MuseData part says about itself: the reference records at its top ("@@@KEY: value") and
// the fixed header lines, the first eleven lines that are not comments.
struct MuseDataHeader {
    // Reference records by key ("COM" composer, "OPR" work, "OTL" movement, "title" a pattern of
    // "@{KEY}" references); the first record of a key counts.
    std::map<std::string, std::string> reference;
    // Header lines 7, 8 and 9, without trailing blanks.
    std::string workTitle;
    std::string movementTitle;
    std::string partName;

    // The reference "title" pattern with its references filled in, else "OPR" and "OTL", else the
    // work and movement titles of the header; parts that are missing are left out.
    std::string title() const;
    // The reference "COM", or an empty text.
    std::string composer() const;
};

// Reads the reference records and header lines of one part's text (LF or CR LF line ends).
MuseDataHeader readMuseDataHeader(std::string_view text);

} // namespace vostrel::cli
