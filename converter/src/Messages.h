#pragma once

// The catalogue of numbered messages through which the converter reports every problem it meets.
namespace vostrel {

enum class MessageId : int {
    NoInputFile = 1,
    CannotOpenInputFile = 2,
    CannotReadInputFile = 3,
    ParsingAborted = 4,
    ParsingCompleted = 5,
    UnknownRecordType = 6,
    RecordTypeNotSupported = 7,
    ParseError = 8,
    Duration = 9,
    PassNumber = 10,
    LevelNumber = 11,
    TrackNumber = 12,
    BarNumber = 13,
    PitchInformation = 14,
    TieFlag = 15,
    NoteType = 16,
    StaffAssignment = 17,
    BeamCode = 18,
    Dots = 19,
    NotatedAccidentals = 20,
    StemDirection = 21,
    Attribute = 22,
    UnclearBeamSyntax = 23,
    LevelNotSupported = 24,
    FootnoteNotSupported = 25,
    AppendWithoutTarget = 26,
    PrintSuggestionWithoutTarget = 27,
    SlurAlreadyOpen = 28,
    SlurNotOpen = 29,
    SlurNotClosed = 30,
    TieAlreadyOpen = 31,
    TieNotOpen = 32,
    InconsistentBeaming = 33,
    DivisionsUndefined = 34,
    CannotCreateRecord = 35,
    CannotOpenOutputFile = 36,
    CannotWriteOutputFile = 37,
};

// Error means: the operation that met the problem stops and the run ends with -1.
enum class Severity : int { Error = 0, Warning = 1, Information = 2 };

// Prints the message as one line to standard output (the run's log) and returns its severity.
// The line number is printed for messages of the line and column forms, the column for the column form.
Severity report(MessageId id, int line = 0, int column = 0);

} // namespace vostrel
