// JSON score file text -> kelvane-host's records -> the kelvane export engine, which walks them
// through the host functions and writes GUIDO text (to /dev/null). Every score is exported twice,
// with every option on and once more without explicit beams, the one option that changes the path.
// An export that breaks the host interface (a frame not given back, a wrong pointer) is a fault.

#include "ExportDriver.h"
#include "ExportOptions.h"
#include "HostSession.h"
#include "RecordStore.h"
#include "ScoreFile.h"
#include "ScoreLayout.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace kelvane::host;

void exportWith(std::uint32_t options, const RecordStore& records) {
    std::ostringstream view;
    std::ostringstream messages;
    std::istringstream noInput;
    Terminal terminal{noInput, view};
    HostSession session(view, messages, terminal);
    kelvane::exportOptions.word = options;
    const ExportRequest request;
    const ExportOutcome outcome =
        session.runExport(request, records, "fuzz.json", [](HWND owner, const void* region) {
            kelvane::exportDocument(owner, region, "/dev/null");
        });
    if (outcome == ExportOutcome::pluginFault || session.faultedOutsideExports())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ScoreFileResult result = parseScore(text, "fuzz.json");
    if (!result.score)
        return 0;
    const RecordStore records(layOutScore(*result.score));
    if (!records.usable())
        return 0;
    constexpr std::uint32_t everyOption = 0x7F;
    exportWith(everyOption, records);
    exportWith(everyOption & ~kelvane::optBeaming, records);
    return 0;
}
