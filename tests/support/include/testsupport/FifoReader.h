#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport {

// Reads everything written into a FIFO on a thread of its own, as another program would, from its
// construction until the writer closes the FIFO.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // What was written, once the writer has closed the FIFO; throws std::runtime_error when it could
    // not be read.
    std::string text();

private:
    std::string text_;
    std::exception_ptr failure_;
    std::thread reader_;
};

} // namespace testsupport
