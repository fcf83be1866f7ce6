#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport {

// Reads everything written into a FIFO on a thread of its own, as another program would. The FIFO is
// open for reading from the construction on, without waiting for a writer (so that a writer's open
// does not wait either); the reading ends when a writer has opened and closed it, or at the deadline,
// so that a program that never writes fails the test instead of hanging it.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo,
                        std::chrono::milliseconds deadline = std::chrono::seconds(30));
    // Stops a reading still under way at once.
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // What was written, once the writer has closed the FIFO; throws std::runtime_error naming the
    // FIFO when it could not be read or no writer closed it before the deadline.
    std::string text();

private:
    void readUntilClosed(std::chrono::steady_clock::time_point deadline);

    std::filesystem::path fifo_;
    int fifoDescriptor_ = -1;
    // A byte written into the stop pipe ends the reading.
    int stopPipe_[2] = {-1, -1};
    std::string text_;
    std::exception_ptr failure_;
    std::thread reader_;
};

} // namespace testsupport
