#pragma once

#include <streambuf>
#include <string>

namespace kelvane::host {

// A stream buffer for the host's texts on the terminal: passes them on to another buffer (not owned)
// a line at a time, with every control character but the line feed, and every byte that is not part
// of well-formed UTF-8 text (or that encodes a C1 control character), written as \xHH, so that no
// file name, and nothing a score file holds, reaches the terminal as a control sequence. A flush
// passes on what is there (a question that waits for its answer).
class PrintableOutput : public std::streambuf {
public:
    explicit PrintableOutput(std::streambuf& target);
    ~PrintableOutput() override;
    PrintableOutput(const PrintableOutput&) = delete;
    PrintableOutput& operator=(const PrintableOutput&) = delete;

protected:
    int_type overflow(int_type character) override;
    int sync() override;

private:
    void passOn();

    std::streambuf& target_;
    std::string pending_;
};

// The text as PrintableOutput shows it, the line feeds escaped too.
std::string printableText(const std::string& text);

} // namespace kelvane::host
