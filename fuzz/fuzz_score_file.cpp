// JSON score file text -> kelvane-host's score file parser, the layout of host records and the
// record store that hands them to the plug-in.

#include "RecordStore.h"
#include "ScoreFile.h"
#include "ScoreLayout.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kelvane::host::ScoreFileResult result = kelvane::host::parseScore(text, "fuzz.json");
    if (!result.score)
        return 0;
    const kelvane::host::RecordStore records(kelvane::host::layOutScore(*result.score));
    return 0;
}
