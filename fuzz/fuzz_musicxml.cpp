// MusicXML text or a compressed MusicXML container -> kelvane-host's container reader, its limit on
// markup and MusicXML reader, the layout of host records and the record store that hands them to the
// plug-in.

#include "MusicXmlReader.h"
#include "MxlContainer.h"
#include "RecordStore.h"
#include "ScoreLayout.h"
#include "ScoreLimits.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.compare(0, 2, "PK") == 0) {
        kelvane::host::MxlRootFile root = kelvane::host::readMxlRootFile(text, "fuzz.mxl");
        if (!root.text)
            return 0;
        text = std::move(*root.text);
    }
    if (kelvane::host::markupBeyondLimit(text))
        return 0;
    const kelvane::host::ScoreFileResult result = kelvane::host::parseMusicXml(text, "fuzz.musicxml");
    if (!result.score)
        return 0;
    const kelvane::host::RecordStore records(kelvane::host::layOutScore(*result.score));
    return 0;
}
