#include "HostSession.h"

#include "DialogRunner.h"
#include "PrintableOutput.h"
#include "StandardStream.h"
#include "kelvane/RecordFields.h"

#include <array>
#include <cstring>
#include <sstream>

namespace kelvane::host {

namespace {

// The plug-in's calls carry no session, so they reach it through this pointer. The constructor
// sets it and the destructor clears it without looking at its old value, so two sessions must not
// exist at once.
HostSession* theSession = nullptr;

// The value the host passes in the region's first field and expects back in every HostLoadFrame.
constexpr std::int16_t documentNumber = 1;
constexpr std::int32_t wholeLastMeasure = 0x7FFFFFFF;

// The lines of a message box's text (ended with CR LF or LF) joined by blanks.
std::string oneLine(const char* text) {
    // A null text counts as empty. "Cannot open\r\nthe file" becomes "Cannot open the file", which
    // keeps a failure on one line of the messages.
    std::istringstream lines(text != nullptr ? text : "");
    std::string joined;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        joined += (joined.empty() ? "" : " ") + line;
    }
    return joined;
}

std::string hex(std::uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// The region of the whole score, from its first staff and measure to its last.
std::array<unsigned char, FINALE_REGION_SIZE> wholeScore(const RecordStore& records) {
    RegionFields fields;
    fields.frameArgument = documentNumber;
    fields.firstStaff = 1;
    fields.firstMeasure = 1;
    // Staves and measures count from 1, so the counts are also the numbers of the last ones. They
    // have to fit in 16 bits.
    fields.lastStaff = static_cast<std::int16_t>(records.staffCount());
    fields.lastMeasure = static_cast<std::int16_t>(records.measureCount());
    fields.endPosition = wholeLastMeasure;
    // Zeroed so that bytes writeRegion does not set have a defined value.
    std::array<unsigned char, FINALE_REGION_SIZE> region = {};
    writeRegion(region.data(), fields);
    return region;
}

} // namespace

HostSession::HostSession(std::ostream& view, std::ostream& messages, Terminal& terminal)
    : view_(view), messages_(messages), terminal_(terminal) {
    theSession = this;
}

HostSession::~HostSession() {
    theSession = nullptr;
}

HostSession* HostSession::current() {
    return theSession;
}

Terminal* HostSession::interactiveTerminal() const {
    // Reads request_ without a check, so it may be called only while an export runs.
    return request_->interactive ? &terminal_ : nullptr;
}

ExportOutcome HostSession::runExport(const ExportRequest& request, const RecordStore& records,
                                     const std::string& documentName, const Invoke& invoke) {
    // From here on faults are charged to this export. All state of the previous one is reset
    // except faultedOutsideExports_, which has to last until the end of the program.
    request_ = &request;
    records_ = &records;
    regionArgument_ = documentNumber;
    saveOutcome_.reset();
    chosenPath_.clear();
    errorShown_ = false;
    errorBox_.clear();
    errorBoxCause_ = 0;
    output_.reset();
    faulted_ = false;
    loadedFrames.clear();

    HostWindow document("Finale - [" + documentName + "]");
    const auto region = wholeScore(records);
    // All of the plug-in's work happens inside this call. The document window and the region are
    // locals, so the plug-in must not use either after runExport returns.
    invoke(document.handle(), region.data());
    // Frames can only be checked once the plug-in has returned, and before the outcome is settled,
    // because fault() sets faulted_.
    for (const auto& [frame, count] : loadedFrames) {
        fault(std::to_string(count) + (frame == nullptr ? " null" : "") +
              " frame(s) from HostLoadFrame were not given back with HostReleaseFrame");
    }
    // The tests run from weakest to strongest, a later one overriding an earlier: a fault wins
    // over bad input, which wins over ran and cancelled. When the plug-in never opened the save
    // dialog, saveOutcome_ is empty, compares unequal to chosen and counts as cancelled.
    ExportOutcome outcome =
        saveOutcome_ == SaveOutcome::chosen ? ExportOutcome::ran : ExportOutcome::cancelled;
    if (saveOutcome_ == SaveOutcome::refused || errorShown_) {
        outcome = ExportOutcome::badInput;
    }
    if (faulted_) {
        outcome = ExportOutcome::pluginFault;
    }
    // Has to run before request_ is cleared, since reportFailure reads the score path from it.
    outcome = finishOutput(outcome);
    request_ = nullptr;
    records_ = nullptr;
    return outcome;
}

// Reports the plug-in's error box as the export's failure; puts the written file in place only
// after an export that ran, otherwise drops it.
ExportOutcome HostSession::finishOutput(ExportOutcome outcome) {
    if (errorShown_) {
        const std::string cause =
            errorBoxCause_ != 0 ? std::string(": ") + std::strerror(errorBoxCause_) : "";
        const std::string target =
            chosenPath_ == standardOutputName ? "standard output" : printableText(chosenPath_);
        reportFailure(chosenPath_.empty() ? errorBox_
                                          : "cannot write " + target + cause + " (" + errorBox_ + ")");
    }
    if (output_ != nullptr && outcome == ExportOutcome::ran) {
        const std::string problem = output_->commit();
        if (!problem.empty()) {
            reportFailure(problem);
            outcome = ExportOutcome::badInput;
        }
    }
    output_.reset();
    return outcome;
}

void HostSession::reportFailure(const std::string& what) {
    messages_ << "kelvane-host: " << scoreName(request_->scorePath) << ": " << what << '\n';
}

bool HostSession::acceptCall(const char* function, std::uint32_t version) {
    if (request_ == nullptr) {
        fault(std::string(function) + " was called while no export runs");
        return false;
    }
    if (version != FINALE_INTERFACE_VERSION) {
        fault(std::string(function) + " was called with interface version " + hex(version));
    }
    // Also true after a version fault: the call is answered, and the fault alone decides the
    // outcome.
    return true;
}

// Only records and reports; the caller decides whether to go on. The flag set depends on whether
// an export runs, so that a fault during loading or terminating is not lost when the next export
// resets faulted_.
void HostSession::fault(const std::string& what) {
    messages_ << "kelvane-host: plug-in fault: " << what << '\n';
    (request_ == nullptr ? faultedOutsideExports_ : faulted_) = true;
}

void HostSession::runDialog(std::int16_t resourceId, FinaleDialogProc callback, HWND owner) {
    const DialogTemplate* resource = findDialogTemplate(resourceId);
    if (resource == nullptr || callback == nullptr) {
        fault("HostRunDialog was asked for dialog " + std::to_string(resourceId) +
              (callback == nullptr ? " without a callback" : ", which the plug-in file does not hold"));
        return;
    }
    // A wrong owner is reported but the dialog still runs, unlike the missing resource or callback
    // above.
    if (owner != nullptr && HostWindow::fromHandle(owner) == nullptr) {
        fault("HostRunDialog was given an owner that is not a window");
    }
    // Refused so that dialog_ keeps pointing to the outer dialog, which the plug-in still has to
    // end.
    if (dialog_ != nullptr) {
        fault("HostRunDialog was called while a dialog runs");
        return;
    }
    HostWindow dialog(*resource);
    // Points to a local window, so it is set only for the length of the run and cleared before the
    // window is destroyed. endDialog compares handles against it.
    dialog_ = &dialog;
    DialogRunner runner(*request_, interactiveTerminal(), view_, messages_);
    const DialogResult result = runner.run(dialog, callback);
    dialog_ = nullptr;
    if (!result.endedByPlugin) {
        fault(std::string("the dialog callback did not call HostEndDialog on ") +
              (result.closedWith == IDCANCEL ? "Cancel" : "OK"));
    }
}

void HostSession::endDialog(HWND dialog) {
    // With no running dialog, or with another window's handle, nothing is marked, so a stray call
    // cannot close the wrong dialog.
    if (dialog_ == nullptr || dialog != dialog_->handle()) {
        fault("HostEndDialog was given a window that is not the running dialog");
        return;
    }
    dialog_->ended = true;
}

int HostSession::messageBox(HWND, const char* text, const char* caption, UINT type, int systemError) {
    // The icon is a value within the mask 0xF0, not a single bit: a warning is 0x30 and contains
    // the error's 0x10, so testing that bit alone would take warnings for errors.
    const bool error = (type & 0xF0) == MB_ICONERROR;
    Terminal* terminal = interactiveTerminal();
    // Only the first error box is kept, together with its errno, as later ones may merely follow
    // from it.
    if (error && !errorShown_) {
        errorShown_ = true;
        errorBoxCause_ = systemError;
        errorBox_ =
            std::string("error box \"") + (caption != nullptr ? caption : "") + "\": " + oneLine(text);
    }
    // Nothing is printed here, because finishOutput puts the box into the failure line.
    if (error && terminal == nullptr) {
        return IDOK;
    }
    std::ostream& out = terminal != nullptr ? terminal->out : messages_;
    out << "kelvane-host: " << (error ? "error" : "message") << " box \""
        << (caption != nullptr ? caption : "") << "\":\n";
    std::istringstream lines(text != nullptr ? text : "");
    for (std::string line; std::getline(lines, line);) {
        // The plug-in ends its lines with CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out << "  " << line << '\n';
    }
    // Waits for one line, whatever it holds; end of input also lets it go on. The answer is IDOK
    // for every box type.
    if (terminal != nullptr) {
        out << "<OK> (press Enter) " << std::flush;
        std::string ignored;
        std::getline(terminal->in, ignored);
    }
    return IDOK;
}

BOOL HostSession::saveFileName(OPENFILENAMEA* parameters) {
    if (parameters == nullptr) {
        fault("GetSaveFileNameA was given no parameter block");
        return 0;
    }
    saveOutcome_ = runSaveDialog(*parameters, *request_, interactiveTerminal(), messages_);
    // A malformed block is the plug-in's fault, whereas a cancelled dialog just returns 0.
    if (saveOutcome_ == SaveOutcome::malformed) {
        fault("GetSaveFileNameA was given a parameter block of size " +
              std::to_string(parameters->lStructSize) + " or without a file buffer");
    }
    if (saveOutcome_ != SaveOutcome::chosen) {
        return 0;
    }
    // Copied before the buffer is overwritten below: messages name the path the user chose, while
    // the plug-in writes to pluginPath.
    chosenPath_ = parameters->lpstrFile;
    output_ = std::make_unique<OutputFile>(chosenPath_);
    std::string problem = output_->problem();
    const std::string& pluginPath = output_->pluginPath();
    // nMaxFile counts the terminator, so a buffer of 260 takes a path of at most 259 characters.
    if (problem.empty() && pluginPath.size() >= parameters->nMaxFile) {
        problem = "the path of the file to write, " + pluginPath + ", is longer than the " +
                  std::to_string(parameters->nMaxFile - 1) + " characters the plug-in takes";
    }
    // The plug-in gets 0, the same as for a cancelled dialog, but the refused outcome makes
    // runExport report badInput. The reset also ends the life of the string pluginPath refers to.
    if (!problem.empty()) {
        reportFailure(problem);
        output_.reset();
        saveOutcome_ = SaveOutcome::refused;
        return 0;
    }
    // The extra byte copies the terminator, for which the length check above left room.
    std::memcpy(parameters->lpstrFile, pluginPath.c_str(), pluginPath.size() + 1);
    return 1;
}

} // namespace kelvane::host
