#pragma once

// The catalogue of numbered messages through which the converter reports every problem it meets.
namespace vostrel {

enum class MessageId : int {
    noInputFile = 1,
    cannotOpenInputFile = 2,
    cannotReadInputFile = 3,
    parsingAborted = 4,
    parsingCompleted = 5,
    unknownRecordType = 6,
    recordTypeNotSupported = 7,
    parseError = 8,
    duration = 9,
    passNumber = 10,
    levelNumber = 11,
    trackNumber = 12,
    barNumber = 13,
    pitchInformation = 14,
    tieFlag = 15,
    noteType = 16,
    staffAssignment = 17,
    beamCode = 18,
    dots = 19,
    notatedAccidentals = 20,
    stemDirection = 21,
    attribute = 22,
    unclearBeamSyntax = 23,
    levelNotSupported = 24,
    footnoteNotSupported = 25,
    appendWithoutTarget = 26,
    printSuggestionWithoutTarget = 27,
    slurAlreadyOpen = 28,
    slurNotOpen = 29,
    slurNotClosed = 30,
    tieAlreadyOpen = 31,
    tieNotOpen = 32,
    inconsistentBeaming = 33,
    divisionsUndefined = 34,
    cannotCreateRecord = 35,
    cannotOpenOutputFile = 36,
    cannotWriteOutputFile = 37,
};

// Error means: the operation that met the problem stops and the run ends with -1.
enum class Severity : int { error = 0, warning = 1, information = 2 };

// Prints the message as one line to standard output (the run's log) and returns its severity.
// The line number is printed for messages of the line and column forms, the column for the column form.
Severity report(MessageId id, int line = 0, int column = 0);

} // namespace vostrel
