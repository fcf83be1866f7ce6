#include "ProposedFileName.h"

#include <cstring>
#include <string_view>

namespace kelvane {

namespace {

constexpr char noProposal[] = "*.gmn";
constexpr char extension[] = ".gmn";

// Names this long or longer are proposed without the extension.
constexpr std::size_t longestNameWithExtension = 250;

} // namespace

void proposeFileName(const char* title, char* name) {
    const std::string_view text(title, strnlen(title, windowTitleCapacity - 1));
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        std::memcpy(name, noProposal, sizeof noProposal);
        return;
    }
    std::string_view stem = text.substr(open + 1, close - open - 1);
    // Only the document's last extension is dropped: "a.b.c" keeps "a.b".
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos) {
        stem = stem.substr(0, dot);
    }
    // The title is shorter than the name buffer, so the stem and its extension always fit.
    std::memcpy(name, stem.data(), stem.size());
    name[stem.size()] = '\0';
    if (stem.size() <= longestNameWithExtension) {
        std::memcpy(name + stem.size(), extension, sizeof extension);
    }
}

} // namespace kelvane
