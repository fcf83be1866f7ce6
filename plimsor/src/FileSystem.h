#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plim {

enum class ReadStatus { ok, missing, failed };

// Reads a whole file, or all of standard input for "-"; on failure says why in `error` (`missing`:
// there is no such file).
ReadStatus readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `text` to a new temporary file beside `path` and renames it to `path` once it is complete, so
// `path` is never left half written; on failure removes the temporary file and says why in `error`.
// Where the system can, the temporary file has no name until the text is complete, so that a kill
// leaves nothing behind. "-" is standard output.
// A link to a regular file stays: the file it points to is replaced. An existing file that is not a
// regular file (a device such as /dev/null, a FIFO, or a link to one) or that is open as standard
// output or standard error (/dev/stdout) is written directly, never replaced.
bool writeOutputFile(const std::string& path, const std::string& text, std::string& error);

// True when both paths name one existing file (the same device and inode), also through links.
bool isSameFile(const std::string& first, const std::string& second);

} // namespace plim
