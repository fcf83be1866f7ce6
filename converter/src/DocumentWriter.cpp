#include "DocumentWriter.h"

#include "EditionMarks.h"
#include "GmnWriter.h"
#include "Messages.h"
#include "NoteRecord.h"
#include "RecordList.h"
#include "SubtrackTable.h"
#include "WriteContext.h"

#include <cstdint>

namespace vostrel {

int writeDocument(const SubtrackTable& subtracks, GmnWriter& writer, WriteContext& context) {
    writer.openDocument();
    for (int i = 0; i < subtracks.count(); ++i) {
        if (writeSubtrack(subtracks.at(i), writer, context) != 0)
            return -1;
    }
    writer.closeDocument();
    return 0;
}

int writeSubtrack(const RecordList& subtrack, GmnWriter& writer, WriteContext& context) {
    writer.openSegment(subtrack.trackNumber(), subtrack.subtrackNumber());
    if (context.editionMarks != nullptr && context.editionMarks->hasFigures())
        writer.roomForFigures();
    std::int64_t written = 0;
    for (const Record* record : subtrack) {
        if (record->time() > written) {
            if (context.divisions <= 0) {
                report(MessageId::divisionsUndefined, record->lineNumber());
                return -1;
            }
            writer.writeEmpty(record->time() - written, 4 * std::int64_t{context.divisions}, 0);
            written = record->time();
        }
        if (record->writeGuido(writer, context) != 0)
            return -1;
        // A chord advances the time once, by its longest note, at its first note.
        const NoteRecord* note = asNote(record);
        if (note != nullptr && !note->isFurtherChordTone())
            written += note->span();
    }
    writer.closeSegment();
    return 0;
}

} // namespace vostrel
