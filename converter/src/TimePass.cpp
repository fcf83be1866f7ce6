#include "TimePass.h"

#include "BackRecord.h"
#include "NoteRecord.h"
#include "RecordList.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace vostrel {

namespace {

constexpr int trackSlots = 11;

// Marks one chain of chord notes that starts at first; returns the next free label.
int markChord(NoteRecord* first, int label) {
    // Slot 0 is the unmarked track, slots 1 to 10 the tracks 0 to 9; each holds the track's last note.
    NoteRecord* lastOfTrack[trackSlots] = {};
    int longest = 0;
    for (NoteRecord* note = first; note != nullptr; note = note->nextChordNote()) {
        NoteRecord*& slot = lastOfTrack[note->track() + 1];
        note->applyChordState(slot == nullptr ? groupBegin : groupPart);
        slot = note;
        if (note->duration() > longest)
            longest = note->duration();
    }
    int tracks = 0;
    for (NoteRecord* last : lastOfTrack) {
        if (last != nullptr) {
            last->applyChordState(groupEnd);
            ++tracks;
        }
    }
    const int chordLabel = tracks >= 2 ? label++ : -1;
    for (NoteRecord* note = first; note != nullptr; note = note->nextChordNote()) {
        note->setChordDuration(longest);
        note->setChordLabel(chordLabel);
    }
    return label;
}

} // namespace

int computeTimes(RecordList& list) {
    int skips = 0;
    std::int64_t time = 0;
    std::int64_t chordStart = 0;
    for (Record* record : list) {
        record->setTime(time);
        if (NoteRecord* note = asNote(record)) {
            if (note->chordTone()) {
                note->setTime(chordStart);
            } else {
                chordStart = time;
                time += note->duration();
            }
        } else if (BackRecord* back = asBack(record)) {
            time += back->signedSkip();
            ++skips;
        }
    }
    return skips;
}

void dropSkipRecords(RecordList& list) {
    list.rewind();
    while (!list.atEnd()) {
        if (list.current()->kind() == RecordKind::back)
            list.removeCurrent()->release();
        else
            list.next();
    }
}

void markChords(RecordList& list) {
    // The first note of every chain, in list order, kept while linking so that marking need not walk
    // the whole list again.
    Record* seenLast = nullptr;
    std::vector<NoteRecord*> heads;
    for (Record* record : list) {
        NoteRecord* note = asNote(record);
        if (note != nullptr && note->chordTone() && seenLast != nullptr &&
            seenLast->kind() == RecordKind::note) {
            NoteRecord* last = asNote(seenLast);
            last->setNextChordNote(note);
            if (!last->chordTone())
                heads.push_back(last);
        }
        seenLast = record;
    }
    int label = 1;
    for (NoteRecord* first : heads)
        label = markChord(first, label);
}

void computeTimesAndChords(RecordList& records) {
    std::printf("calculating times:\n");
    // A list without back and irest records has nothing to drop.
    if (computeTimes(records) != 0)
        dropSkipRecords(records);
    std::printf("marking chords:\n");
    markChords(records);
    records.sortByTime();
}

} // namespace vostrel
