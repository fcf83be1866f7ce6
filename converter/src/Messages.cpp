/*
 * Turns a message number into one log line on standard output and hands back its severity, by
 * which callers decide whether to stop. A constant table gives each number its severity, text and
 * form, and report prints the parts in a fixed order. No state is kept between calls.
 */
#include "Messages.h"

#include <cstdio>

namespace vostrel {

namespace {

// How much position a message prints: none, the line, or the line and the column.
enum class Form { Plain, Line, Column };

struct Message {
    Severity severity;
    Form form;
    const char* text;
};

// Must grow together with MessageId and the table: an entry too many does not compile, but one too
// few leaves a null text at the end.
constexpr int kMessageCount = 37;

// One-letter names keep the table readable; they must stay inside this unnamed namespace.
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
constexpr Severity I = Severity::Information;

// Indexed by message number; entry 0 is unused. The texts are the defined log, spelled as users
// and scripts know them ("abborted", "attibute", "beming"): keep them letter for letter.
const Message kCatalogue[kMessageCount + 1] = {
    {E, Form::Plain, ""},
    {E, Form::Plain, "no input file specified"},
    {E, Form::Plain, "couldn't open input file"},
    {E, Form::Line, "couldn't read input file"},
    {I, Form::Plain, "parsing of input file abborted"},
    {I, Form::Plain, "parsing of input file completed"},
    {W, Form::Line, "unknown record type"},
    {W, Form::Line, "record type not supported"},
    {E, Form::Line, "parse error"},
    {E, Form::Column, "while parsing duration"},
    {W, Form::Column, "while parsing pass number"},
    {E, Form::Column, "while parsing level number"},
    {E, Form::Column, "while parsing track number"},
    {W, Form::Column, "while parsing bar number"},
    {E, Form::Column, "while parsing pitch information"},
    {E, Form::Column, "while parsing tie flag"},
    {W, Form::Column, "while parsing note type"},
    {E, Form::Column, "while parsing staff assignment"},
    {E, Form::Column, "while parsing beam code"},
    {E, Form::Column, "while parsing dots of prolongation"},
    {W, Form::Column, "while parsing notated accidentals"},
    {W, Form::Column, "while parsing stem direction"},
    {E, Form::Column, "while parsing attibute"},
    {W, Form::Column, "unclear beam syntax"},
    {W, Form::Column, "level feature not supported!"},
    {W, Form::Column, "footnote feature not supported!"},
    {E, Form::Line, "append-record has no target"},
    {E, Form::Line, "print-suggestion has no target"},
    {W, Form::Line, "slur already open"},
    {W, Form::Line, "slur not open"},
    {W, Form::Line, "slur not closed"},
    {W, Form::Line, "tie already open"},
    {W, Form::Line, "tie not open"},
    {W, Form::Line, "inconsistent beming"},
    {E, Form::Line, "divisions per quarter not defined"},
    {E, Form::Line, "internal error: couldn't create record-object"},
    {E, Form::Plain, "couldn't open output file"},
    {E, Form::Plain, "couldn't write output file"},
};

const char* severityWord(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "ERROR";
    case Severity::Warning:
        return "WARNING";
    case Severity::Information:
        // Leaves the switch for the final return, so that every path yields a word.
        break;
    }
    return "INFORMATION";
}

} // namespace

Severity report(MessageId id, int line, int column) {
    const int index = static_cast<int>(id);
    const Message& message = kCatalogue[index];
    const Severity severity = message.severity;
    std::printf("%s", severityWord(severity));
    if (message.form != Form::Plain)
        std::printf(" near line %i", line);
    if (message.form == Form::Column)
        std::printf(" column %i", column);
    std::printf(":");
    std::printf("%s", message.text);
    std::printf("\n");
    return severity;
}

} // namespace vostrel
