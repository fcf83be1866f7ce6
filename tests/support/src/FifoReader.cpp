/*
 * Reads a file on a background thread and hands its text, or the exception the read raised, to the
 * caller after joining.
 */
#include "testsupport/FifoReader.h"

#include "testsupport/TextFiles.h"

namespace testsupport {

// The thread may write at once, so reader_ is declared last: text_ and failure_ are constructed
// before it starts.
FifoReader::FifoReader(const std::filesystem::path& fifo)
    : reader_([this, fifo] {
          try {
              text_ = readFile(fifo);
          } catch (...) {
              // An exception leaving the thread function would terminate the process.
              failure_ = std::current_exception();
          }
      }) {}

FifoReader::~FifoReader() {
    if (reader_.joinable())
        reader_.join();
}

std::string FifoReader::text() {
    if (reader_.joinable())
        reader_.join();
    if (failure_)
        std::rethrow_exception(failure_);
    return text_;
}

} // namespace testsupport
