#include "ConversionPasses.h"

#include "NoteRecord.h"
#include "RecordList.h"
#include "SubtrackTable.h"

#include <array>

namespace vostrel {

namespace {

constexpr int pitchKeys = 400;

void markGroups(RecordList& subtrack, NoteKind kind, void (NoteRecord::*applyState)(int)) {
    bool open = false;
    NoteRecord* seenLast = nullptr;
    for (Record* record : subtrack) {
        NoteRecord* note = asNote(record);
        if (note == nullptr)
            continue;
        if (note->noteKind() == kind) {
            (note->*applyState)(open ? groupPart : groupBegin);
            open = true;
        } else if (open) {
            (seenLast->*applyState)(groupEnd);
            open = false;
        }
        seenLast = note;
    }
    if (open)
        (seenLast->*applyState)(groupEnd);
}

} // namespace

int assignTieIds(RecordList& subtrack, int id) {
    std::array<int, pitchKeys> openTies{};
    for (Record* record : subtrack) {
        NoteRecord* note = asNote(record);
        if (note == nullptr)
            continue;
        int& open = openTies[note->pitchKey()];
        if (!note->isTied()) {
            if (open != 0) {
                note->setTieEndId(open);
                open = 0;
            }
        } else if (open == 0) {
            open = id;
            note->setTieBeginId(id);
            ++id;
        }
    }
    return id;
}

int assignSlurIds(RecordList& subtrack, int id) {
    std::array<int, slurSlots> openIds{};
    std::array<NoteRecord*, slurSlots> openers{};
    for (Record* record : subtrack) {
        NoteRecord* note = asNote(record);
        if (note == nullptr)
            continue;
        for (int slot = 0; slot < slurSlots; ++slot) {
            if (note->slurBegin(slot)) {
                if (openIds[slot] == 0) {
                    note->setSlurId(slot, id);
                    openIds[slot] = id++;
                    openers[slot] = note;
                } else {
                    report(MessageId::slurAlreadyOpen, note->lineNumber());
                    // The refused begin writes nothing, even when this note ends the open slur.
                    note->dropSlurBegin(slot);
                }
            }
            if (note->slurEnd(slot)) {
                if (openIds[slot] != 0) {
                    note->setSlurId(slot, openIds[slot]);
                    openIds[slot] = 0;
                } else {
                    report(MessageId::slurNotOpen, note->lineNumber());
                }
            }
        }
    }
    for (int slot = 0; slot < slurSlots; ++slot) {
        if (openIds[slot] != 0) {
            report(MessageId::slurNotClosed, openers[slot]->lineNumber());
            openers[slot]->setSlurId(slot, 0);
        }
    }
    return id;
}

void markCueGroups(RecordList& subtrack) {
    markGroups(subtrack, NoteKind::cue, &NoteRecord::applyCueState);
}

void markGraceGroups(RecordList& subtrack) {
    markGroups(subtrack, NoteKind::grace, &NoteRecord::applyGraceState);
}

void computeBeamDeltas(RecordList& subtrack) {
    int openBeams = 0;
    NoteRecord* lastNote = nullptr;
    for (Record* record : subtrack) {
        NoteRecord* note = asNote(record);
        // Further chord tones carry no beam codes: counting them would break every beamed chord apart.
        if (note == nullptr || note->isFurtherChordTone())
            continue;
        const int remaining = note->beamCount();
        const int change = note->beamChange();
        if (openBeams + change == remaining) {
            note->setBeamDelta(change);
        } else {
            note->setBeamDelta(remaining - openBeams);
            report(MessageId::inconsistentBeaming, note->lineNumber());
        }
        openBeams = remaining;
        lastNote = note;
    }
    if (openBeams != 0) {
        report(MessageId::inconsistentBeaming, lastNote->lineNumber());
        lastNote->setBeamDelta(lastNote->beamDelta() - openBeams);
    }
}

void convertSubtracks(SubtrackTable& subtracks) {
    // Starts at 1 because both id passes use 0 for nothing open.
    int id = 1;
    for (int i = 0; i < subtracks.count(); ++i) {
        RecordList& subtrack = subtracks.at(i);
        id = assignTieIds(subtrack, id);
        id = assignSlurIds(subtrack, id);
        markCueGroups(subtrack);
        markGraceGroups(subtrack);
        computeBeamDeltas(subtrack);
    }
}

} // namespace vostrel
