#pragma once

#include "TextOutput.h"

#include "testsupport/CapturedFile.h"

#include <string>

namespace kelvane::test {

// The text that write puts through a TextOutput of its own, every hold released at the end.
template <typename Write> std::string writtenText(Write write) {
    testsupport::CapturedFile file;
    {
        OutputBuffer buffer;
        TextOutput output(file.get(), buffer);
        write(output);
        output.releaseHold(-1);
    }
    return file.contents();
}

} // namespace kelvane::test
