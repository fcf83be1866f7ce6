#ifndef PLIMSOR_FILESYSTEM_H
#define PLIMSOR_FILESYSTEM_H

#include <cstdint>
#include <string>
#include <vector>

namespace plim {

enum class ReadStatus { Ok, Missing, Failed };

// Reads a whole file; on failure says why in `error` (Missing: there is no such file).
ReadStatus readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `text` to a new temporary file beside `path` and renames it to `path` once it is complete, so
// `path` is never left half written; on failure removes the temporary file and says why in `error`.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);

} // namespace plim

#endif
