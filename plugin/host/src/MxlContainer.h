#pragma once

#include <optional>
#include <string>

namespace kelvane::host {

// The MusicXML text of a compressed MusicXML file (.mxl), or why there is none.
struct MxlRootFile {
    std::optional<std::string> text;
    std::string error;
};

// Opens the zip container held in bytes and reads the root file that META-INF/container.xml names.
// A root file named outside the container (an absolute path, a "..") is refused; name is used in
// messages.
MxlRootFile readMxlRootFile(const std::string& bytes, const std::string& name);

} // namespace kelvane::host
