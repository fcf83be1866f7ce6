#pragma once

#include <cstdio>

namespace vostrel {

class RecordList;
struct WriteContext;

// Writes one subtrack as one GUIDO sequence through the single writer, filling time gaps with empty
// events. Returns 0, or -1 when a record's output failed (the sequence is left open).
int writeSubtrack(RecordList& subtrack, std::FILE* out, WriteContext& context);

} // namespace vostrel
