#include "PluginInfo.h"

namespace kelvane {

// The header comment that names the address is 61 characters wide and keeps at least one blank.
static_assert(sizeof(KELVANE_WEB_ADDRESS) - 1 <= 30, "KELVANE_WEB_ADDRESS is longer than 30 characters");

const char versionText[] = "0.9";
const char webAddress[] = KELVANE_WEB_ADDRESS;

} // namespace kelvane
