#include "EditionMarks.h"

namespace vostrel {

NoteMarks& EditionMarks::at(int lineNumber) {
    const std::size_t line = static_cast<std::size_t>(lineNumber);
    if (line >= indexOfLine_.size())
        indexOfLine_.resize(line + 1, -1);
    if (indexOfLine_[line] < 0) {
        indexOfLine_[line] = static_cast<int>(marks_.size());
        marks_.emplace_back();
    }
    return marks_[static_cast<std::size_t>(indexOfLine_[line])];
}

} // namespace vostrel
