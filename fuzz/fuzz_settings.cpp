// Settings file text -> plimsor's INI settings parser. Settings it accepts must lie in the ranges the
// conversion relies on.

#include "Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    plim::SettingsError error;
    const auto settings = plim::parseSettings(text, error);
    if (!settings)
        return 0;
    const int finest = settings->finestDivision;
    const bool finestKnown = finest == 1 || finest == 2 || finest == 4 || finest == 8 || finest == 16;
    if (!finestKnown || settings->maxVoices < 1 || settings->maxVoices > 8)
        std::abort();
    return 0;
}
