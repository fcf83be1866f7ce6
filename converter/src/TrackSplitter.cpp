#include "TrackSplitter.h"

#include "NoteRecord.h"
#include "RecordList.h"
#include "SubtrackTable.h"

#include <cstdint>

namespace vostrel {

std::unique_ptr<RecordList> collectTrack(RecordList& list, int track) {
    auto collected = std::make_unique<RecordList>();
    for (Record* record : list) {
        if (record->kind() == RecordKind::note && record->track() != track)
            continue;
        // Referenced only once it is in the list: an append that runs out of memory leaks nothing.
        collected->append(record);
        record->addRef();
    }
    return collected;
}

bool hasOverlap(const RecordList& list) {
    std::int64_t end = 0;
    for (const Record* record : list) {
        const NoteRecord* note = asNote(record);
        if (note == nullptr || note->isFurtherChordTone())
            continue;
        if (note->time() < end)
            return true;
        // An end equal to the next start is no overlap: a note over 0 to 4 and one at 4 fit
        // together.
        end = note->extent();
    }
    return false;
}

std::unique_ptr<RecordList> extractVoice(RecordList& list) {
    auto voice = std::make_unique<RecordList>();
    list.rewind();
    std::int64_t end = list.atEnd() ? 0 : list.current()->time();
    bool openerTaken = false;
    while (!list.atEnd()) {
        Record* record = list.current();
        const NoteRecord* note = asNote(record);
        if (note == nullptr) {
            if (record->time() >= end) {
                end = record->time();
                voice->append(record);
                record->addRef();
            }
            list.next();
            continue;
        }
        bool take = openerTaken;
        if (!note->isFurtherChordTone()) {
            take = note->time() >= end;
            if (take)
                end = note->extent();
            if (note->chordState() == groupBegin)
                openerTaken = take;
        }
        if (take) {
            // Appended before it leaves the list, so that running out of memory cannot lose it.
            voice->append(record);
            list.removeCurrent();
        } else {
            list.next();
        }
    }
    return voice;
}

void splitTracks(RecordList& records, SubtrackTable& subtracks) {
    // Needed first: hasTrack gives -1 before a scan, which would pass the test below.
    records.scanTracks();
    for (int track = -1; track <= 9; ++track) {
        if (records.hasTrack(track) == 0)
            continue;
        std::unique_ptr<RecordList> remaining = collectTrack(records, track);
        int subtrack = 1;
        // Notes over 0 to 4, 2 to 6 and 4 to 8 give subtrack 1 the first and third; the second
        // remains as subtrack 2.
        while (hasOverlap(*remaining)) {
            std::unique_ptr<RecordList> voice = extractVoice(*remaining);
            voice->setNumbers(track, subtrack++);
            subtracks.append(std::move(voice));
        }
        remaining->setNumbers(track, subtrack);
        subtracks.append(std::move(remaining));
    }
}

} // namespace vostrel
