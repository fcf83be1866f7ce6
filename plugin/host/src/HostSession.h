#pragma once

#include "ExportRequest.h"
#include "HostWindow.h"
#include "OutputFile.h"
#include "RecordStore.h"
#include "SaveDialog.h"
#include "Terminal.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace kelvane::host {

// The host side of a loaded plug-in: while an export runs, the open score, the document window, the
// user's answers and what the plug-in has done so far. The fifteen host and Win32 functions act on
// the one session that exists (see current()); a call outside an export is a fault of the plug-in.
class HostSession {
public:
    // Calls the plug-in's export command with the owner window and the region record.
    using Invoke = std::function<void(HWND owner, const void* region)>;

    // view receives the drawn dialog, messages the host's notes; terminal serves interactive
    // requests. None is owned. The session is current() until it is destroyed.
    HostSession(std::ostream& view, std::ostream& messages, Terminal& terminal);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Runs invoke on the whole of records with a document window titled "Finale - [NAME]" and answers
    // the plug-in's dialogs as request says; tells how the export went. The chosen output file is
    // replaced only when the export ran; every failure is one line on messages that names the score.
    ExportOutcome runExport(const ExportRequest& request, const RecordStore& records,
                            const std::string& documentName, const Invoke& invoke);

    // The session that exists; null when there is none.
    static HostSession* current();

    // Checks a call of the plug-in: reports a fault when no export runs or version is not the
    // interface version; true when the call can be answered from the export's state.
    bool acceptCall(const char* function, std::uint32_t version);
    // Reports that the plug-in broke the host interface; the outcome becomes pluginFault.
    void fault(const std::string& what);
    // True when the plug-in broke the host interface outside any export.
    bool faultedOutsideExports() const { return faultedOutsideExports_; }

    const RecordStore& records() const { return *records_; }
    std::int16_t regionArgument() const { return regionArgument_; }
    // The path the last export's save dialog handed back ("-": standard output); empty when none.
    const std::string& chosenPath() const { return chosenPath_; }

    // Frames handed out and not yet given back (null frames included), with their counts.
    std::map<const void*, int> loadedFrames;

    // Runs a dialog resource through the plug-in's callback, as HostRunDialog does.
    void runDialog(std::int16_t resourceId, FinaleDialogProc callback, HWND owner);
    // Ends the dialog that is running, as HostEndDialog does.
    void endDialog(HWND dialog);
    // Shows a message box: on the terminal for an interactive request, otherwise on messages (an
    // error box as part of the export's failure line). systemError is errno as the plug-in left it.
    int messageBox(HWND owner, const char* text, const char* caption, UINT type, int systemError);
    // Runs the save dialog, as GetSaveFileNameA does, and hands the plug-in the path of the file it
    // writes (see OutputFile).
    BOOL saveFileName(OPENFILENAMEA* parameters);

private:
    Terminal* interactiveTerminal() const;
    ExportOutcome finishOutput(ExportOutcome outcome);
    void reportFailure(const std::string& what);

    std::ostream& view_;
    std::ostream& messages_;
    Terminal& terminal_;
    bool faultedOutsideExports_ = false;
    std::string chosenPath_;
    const ExportRequest* request_ = nullptr;
    const RecordStore* records_ = nullptr;
    std::int16_t regionArgument_ = 0;
    HostWindow* dialog_ = nullptr;
    std::optional<SaveOutcome> saveOutcome_;
    bool errorShown_ = false;
    std::string errorBox_;  // the first error box of the export: caption and text on one line
    int errorBoxCause_ = 0; // errno when it was shown
    std::unique_ptr<OutputFile> output_;
    bool faulted_ = false;
};

} // namespace kelvane::host
