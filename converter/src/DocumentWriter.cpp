#include "DocumentWriter.h"

#include "Converter.h"
#include "GmnWriter.h"
#include "NoteRecord.h"
#include "RecordList.h"

#include <cstdint>

namespace vostrel {

int writeSubtrack(RecordList& subtrack, std::FILE* out, WriteContext& context) {
    gmnWriter.openSegment(subtrack.trackNumber(), subtrack.subtrackNumber());
    std::int64_t written = 0;
    for (subtrack.rewind(); !subtrack.atEnd(); subtrack.next()) {
        Record* record = subtrack.current();
        if (record->time() > written) {
            if (context.divisions <= 0) {
                report(MessageId::DivisionsUndefined, record->lineNumber());
                return -1;
            }
            gmnWriter.writeEmpty(record->time() - written, 4 * std::int64_t{context.divisions}, 0);
            written = record->time();
        }
        if (record->writeGuido(out, context) != 0)
            return -1;
        // A chord advances the time once, by its longest note, at its first note.
        const NoteRecord* note = asNote(record);
        if (note != nullptr && !note->isFurtherChordTone())
            written += note->span();
    }
    gmnWriter.closeSegment();
    return 0;
}

int Converter::writeDocument(std::FILE* out) {
    gmnWriter.setOutput(out);
    gmnWriter.openDocument();
    for (int i = 0; i < subtracks().count(); ++i) {
        if (writeSubtrack(subtracks().at(i), out, writeContext_) != 0)
            return -1;
    }
    gmnWriter.closeDocument();
    return 0;
}

} // namespace vostrel
