// The nine host functions, as the host program exports them to the plug-in it loads.

#include "HostPitch.h"
#include "HostSession.h"
#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <algorithm>
#include <cstring>

using kelvane::host::HostSession;

namespace {

// The running session when the call can be answered; null otherwise (the fault is reported).
HostSession* answering(const char* function, std::uint32_t version) {
    // A call with a wrong version is reported as a fault but still answered, because acceptCall
    // refuses only calls made while no export runs. The null test comes first since acceptCall
    // needs a session to run on.
    HostSession* session = HostSession::current();
    return session != nullptr && session->acceptCall(function, version) ? session : nullptr;
}

} // namespace

extern "C" {

FINALE_SYMBOL void FINALE_CALL HostRunDialog(std::int16_t resourceId, FinaleDialogProc callback, HWND owner,
                                             std::int32_t, std::int32_t, std::uint32_t version) {
    // Returns only after the dialog has closed, so the plug-in can read the user's answers right
    // after the call.
    if (HostSession* session = answering("HostRunDialog", version)) {
        session->runDialog(resourceId, callback, owner);
    }
}

// Called by the plug-in from inside its dialog callback, while HostRunDialog is still on the
// stack. It only marks the window as ended; the window goes away when runDialog returns.
FINALE_SYMBOL void FINALE_CALL HostEndDialog(HWND dialog, std::uint32_t version) {
    if (HostSession* session = answering("HostEndDialog", version)) {
        session->endDialog(dialog);
    }
}

FINALE_SYMBOL void* FINALE_CALL HostLoadFrame(std::int16_t regionArgument, std::int16_t staff,
                                              std::int16_t measure, std::int16_t layer, std::int32_t,
                                              std::uint32_t version) {
    HostSession* session = answering("HostLoadFrame", version);
    if (session == nullptr) {
        return nullptr;
    }
    // A wrong first field is reported, which makes the export's outcome pluginFault, but the frame
    // is still looked up so that the plug-in can go on.
    if (regionArgument != session->regionArgument()) {
        session->fault("HostLoadFrame was given " + std::to_string(regionArgument) +
                       " in place of the region's first field " + std::to_string(session->regionArgument()));
    }
    void* frame = session->records().frame(staff, measure, layer);
    // The count starts at 0 for a pointer seen for the first time. A frame loaded twice has count
    // 2 and needs two releases; a null result is counted under the null key and has to be released
    // too.
    ++session->loadedFrames[frame];
    return frame;
}

FINALE_SYMBOL void FINALE_CALL HostReleaseFrame(void* frame, std::uint32_t version) {
    HostSession* session = answering("HostReleaseFrame", version);
    if (session == nullptr) {
        return;
    }
    const auto loaded = session->loadedFrames.find(frame);
    if (loaded == session->loadedFrames.end()) {
        session->fault("HostReleaseFrame was given a frame that is not on loan");
        return;
    }
    // The entry goes when its count reaches 0, so what is left after the export is exactly what
    // was not given back, and runExport reports it. One release too many finds no entry and is a
    // fault.
    if (--loaded->second == 0) {
        session->loadedFrames.erase(loaded);
    }
}

FINALE_SYMBOL std::int32_t FINALE_CALL HostStaffContext(std::int16_t staff, std::int32_t,
                                                        std::uint32_t version) {
    // Called only for its checks: the answer needs nothing from the session, so it is the same for
    // a refused call.
    answering("HostStaffContext", version);
    // Every staff has the keys of the score, so the context is just the staff number.
    return staff;
}

FINALE_SYMBOL std::int16_t FINALE_CALL HostKeyOfMeasure(std::int16_t measure, std::int32_t, std::int32_t,
                                                        std::int32_t, std::uint32_t version) {
    const HostSession* session = answering("HostKeyOfMeasure", version);
    // The 0 for a refused call is itself a valid key code: no sharps or flats, major.
    return session == nullptr ? 0 : session->records().keyCode(measure);
}

FINALE_SYMBOL std::int16_t FINALE_CALL HostNotePitch(const void* entryNote, std::int16_t keyCode,
                                                     std::uint32_t version) {
    HostSession* session = answering("HostNotePitch", version);
    if (session == nullptr) {
        return 0;
    }
    // Has to come before readNote, which reads memory through the pointer.
    if (!session->records().isNote(entryNote)) {
        session->fault("HostNotePitch was given a pointer that is not a note of a host entry");
        return 0;
    }
    // The note keeps its step from the tonic and its alteration against the key signature, so the
    // key in effect gives back the sounding pitch.
    const kelvane::NoteFields note = kelvane::readNote(entryNote);
    // For example, in D major (key code 2) the tonic step is 1, so a note with tcd 2 is at
    // diatonic 3, an f. The signature raises f by 1, and with no alteration of its own the note
    // gets 60 + 5 + 1 = 66.
    const int diatonic = note.tcd + kelvane::host::tonicStep(keyCode);
    const int alteration =
        note.alteration + kelvane::host::signatureAlteration(keyCode, kelvane::host::stepOf(diatonic));
    return static_cast<std::int16_t>(kelvane::host::keyNumber(diatonic, alteration));
}

FINALE_SYMBOL std::int16_t FINALE_CALL HostLoadRecord(std::uint32_t tag, const void* key, void* buffer,
                                                      std::int32_t* size, std::uint32_t version) {
    HostSession* session = answering("HostLoadRecord", version);
    if (session == nullptr) {
        return 0;
    }
    if (key == nullptr || buffer == nullptr || size == nullptr) {
        session->fault("HostLoadRecord was given a null key, buffer or size");
        return 0;
    }
    // The plug-in sees 1 for a record that was loaded and 0 otherwise; a refused call also gives
    // 0.
    return session->records().loadRecord(tag, key, buffer, size) ? 1 : 0;
}

FINALE_SYMBOL void FINALE_CALL HostLoadText(std::uint32_t tag, std::int16_t textId1, std::int16_t textId2,
                                            char* buffer, std::int32_t capacity, std::int32_t*, std::int32_t,
                                            std::int32_t, std::int32_t, std::uint32_t version) {
    HostSession* session = answering("HostLoadText", version);
    // Tested before the session result is used, so that even a refused call leaves a terminated,
    // empty string in a usable buffer. It also keeps capacity - 1 below from going negative and
    // turning into a huge unsigned size.
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    const std::string* text = session == nullptr ? nullptr : session->records().text(tag, textId1, textId2);
    // The capacity includes the terminator: with capacity 10 a text of 12 characters is cut to 9,
    // and the terminator goes to buffer[9]. A text that is not found counts as length 0.
    const std::size_t length =
        text == nullptr ? 0 : std::min(text->size(), static_cast<std::size_t>(capacity - 1));
    if (length > 0) {
        std::memcpy(buffer, text->data(), length);
    }
    buffer[length] = '\0';
}

} // extern "C"
