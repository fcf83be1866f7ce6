#pragma once

namespace vostrel {

class GmnWriter;
class RecordList;
class SubtrackTable;
struct WriteContext;

// The writing phase: every subtrack, in table order, as one GUIDO sequence of one document, through
// the writer; the records read and update the context. Returns 0, or -1 when a record's output
// failed (the document is left open where it stands).
int writeDocument(const SubtrackTable& subtracks, GmnWriter& writer, WriteContext& context);

// Writes one subtrack as one GUIDO sequence, filling time gaps with empty events. Returns 0, or -1
// when a record's output failed (the sequence is left open).
int writeSubtrack(const RecordList& subtrack, GmnWriter& writer, WriteContext& context);

} // namespace vostrel
