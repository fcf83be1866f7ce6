#pragma once

#include <string>

namespace plim {

// `text` with every byte that is not printable text written as \xHH: control characters, DEL, and
// bytes that are not part of a well-formed UTF-8 character or that encode a C1 control character.
// Printable ASCII and well-formed UTF-8 characters stay as they are.
std::string printableText(const std::string& text);

} // namespace plim
