#pragma once

#include <istream>
#include <ostream>

namespace kelvane::host {

// Where the interactive user reads the dialogs and types the answers; the streams are not owned.
struct Terminal {
    std::istream& in;
    std::ostream& out;
};

} // namespace kelvane::host
