#include "TrackSplitter.h"

#include "Converter.h"
#include "NoteRecord.h"
#include "RecordList.h"

#include <cstdint>

namespace vostrel {

std::unique_ptr<RecordList> collectTrack(RecordList& list, int track) {
    auto collected = std::make_unique<RecordList>();
    for (list.rewind(); !list.atEnd(); list.next()) {
        Record* record = list.current();
        if (record->kind() == RecordKind::Note && record->track() != track)
            continue;
        // Referenced only once it is in the list: an append that runs out of memory leaks nothing.
        collected->append(record);
        record->addRef();
    }
    return collected;
}

int hasOverlap(RecordList& list) {
    std::int64_t end = 0;
    for (list.rewind(); !list.atEnd(); list.next()) {
        const NoteRecord* note = asNote(list.current());
        if (note == nullptr || note->isFurtherChordTone())
            continue;
        if (note->time() < end)
            return 1;
        end = note->extent();
    }
    return 0;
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
            if (note->chordState() == kGroupBegin)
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

int Converter::splitTracks() {
    records().scanTracks();
    for (int track = -1; track <= 9; ++track) {
        if (records().hasTrack(track) == 0)
            continue;
        std::unique_ptr<RecordList> remaining = collectTrack(records(), track);
        int subtrack = 1;
        while (hasOverlap(*remaining)) {
            std::unique_ptr<RecordList> voice = extractVoice(*remaining);
            voice->setNumbers(track, subtrack++);
            appendSubtrack(std::move(voice));
        }
        remaining->setNumbers(track, subtrack);
        appendSubtrack(std::move(remaining));
    }
    return 0;
}

} // namespace vostrel
