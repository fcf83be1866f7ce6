#include "Messages.h"

#include <cstdio>

namespace vostrel {

namespace {

enum class Form { plain, line, column };

struct Message {
    Severity severity;
    Form form;
    const char* text;
};

constexpr int messageCount = 37;

constexpr Severity error = Severity::error;
constexpr Severity warning = Severity::warning;
constexpr Severity information = Severity::information;

// Indexed by message number; entry 0 is unused. The texts are the defined log, spelled as users
// and scripts know them ("abborted", "attibute", "beming"): keep them letter for letter.
const Message catalogue[messageCount + 1] = {
    {error, Form::plain, ""},
    {error, Form::plain, "no input file specified"},
    {error, Form::plain, "couldn't open input file"},
    {error, Form::line, "couldn't read input file"},
    {information, Form::plain, "parsing of input file abborted"},
    {information, Form::plain, "parsing of input file completed"},
    {warning, Form::line, "unknown record type"},
    {warning, Form::line, "record type not supported"},
    {error, Form::line, "parse error"},
    {error, Form::column, "while parsing duration"},
    {warning, Form::column, "while parsing pass number"},
    {error, Form::column, "while parsing level number"},
    {error, Form::column, "while parsing track number"},
    {warning, Form::column, "while parsing bar number"},
    {error, Form::column, "while parsing pitch information"},
    {error, Form::column, "while parsing tie flag"},
    {warning, Form::column, "while parsing note type"},
    {error, Form::column, "while parsing staff assignment"},
    {error, Form::column, "while parsing beam code"},
    {error, Form::column, "while parsing dots of prolongation"},
    {warning, Form::column, "while parsing notated accidentals"},
    {warning, Form::column, "while parsing stem direction"},
    {error, Form::column, "while parsing attibute"},
    {warning, Form::column, "unclear beam syntax"},
    {warning, Form::column, "level feature not supported!"},
    {warning, Form::column, "footnote feature not supported!"},
    {error, Form::line, "append-record has no target"},
    {error, Form::line, "print-suggestion has no target"},
    {warning, Form::line, "slur already open"},
    {warning, Form::line, "slur not open"},
    {warning, Form::line, "slur not closed"},
    {warning, Form::line, "tie already open"},
    {warning, Form::line, "tie not open"},
    {warning, Form::line, "inconsistent beming"},
    {error, Form::line, "divisions per quarter not defined"},
    {error, Form::line, "internal error: couldn't create record-object"},
    {error, Form::plain, "couldn't open output file"},
    {error, Form::plain, "couldn't write output file"},
};

const char* severityWord(Severity severity) {
    switch (severity) {
    case Severity::error:
        return "ERROR";
    case Severity::warning:
        return "WARNING";
    case Severity::information:
        break;
    }
    return "INFORMATION";
}

} // namespace

Severity report(MessageId id, int line, int column) {
    const int index = static_cast<int>(id);
    const Message& message = catalogue[index];
    const Severity severity = message.severity;
    std::printf("%s", severityWord(severity));
    if (message.form != Form::plain)
        std::printf(" near line %i", line);
    if (message.form == Form::column)
        std::printf(" column %i", column);
    std::printf(":");
    std::printf("%s", message.text);
    std::printf("\n");
    return severity;
}

} // namespace vostrel
