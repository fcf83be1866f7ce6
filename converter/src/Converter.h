#pragma once

#include "EditionMarks.h"
#include "HeaderInfo.h"
#include "RecordArena.h"
#include "RecordList.h"
#include "SubtrackTable.h"
#include "WriteContext.h"

namespace vostrel {

// Everything one conversion builds: the writing context, the header lines, the marks of the edition
// beside the notes (when the run keeps them), the main record list and the subtracks split from it. Owns
// every record and list; all are released when it is destroyed. Built in this order and destroyed in the
// reverse order: the subtracks go before the main list, and the memory of the records goes last, after every
// list has released its records.
struct Converter {
    RecordArena recordArena;
    WriteContext writeContext;
    HeaderInfo headerInfo;
    EditionMarks editionMarks;
    RecordList records;
    SubtrackTable subtracks;
};

} // namespace vostrel
