#include "testsupport/FifoReader.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

namespace {

std::runtime_error systemError(const std::string& what, const std::filesystem::path& fifo) {
    return std::runtime_error(what + " " + fifo.string() + ": " + std::strerror(errno));
}

} // namespace

FifoReader::FifoReader(const std::filesystem::path& fifo, std::chrono::milliseconds deadline) : fifo_(fifo) {
    // Opening without O_NONBLOCK would wait for a writer, which may never come.
    fifoDescriptor_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifoDescriptor_ < 0) {
        failure_ = std::make_exception_ptr(systemError("cannot open", fifo));
        return;
    }
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        failure_ = std::make_exception_ptr(systemError("cannot make the stop pipe for", fifo));
        return;
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    reader_ = std::thread([this, end] {
        try {
            readUntilClosed(end);
        } catch (...) {
            failure_ = std::current_exception();
        }
    });
}

FifoReader::~FifoReader() {
    if (reader_.joinable()) {
        const char stop = 0;
        // The reader polls the stop pipe; a failed write leaves it to end at its deadline.
        [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &stop, 1);
        reader_.join();
    }
    for (const int descriptor : {fifoDescriptor_, stopPipe_[0], stopPipe_[1]}) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

// Before any writer has opened the FIFO, poll reports nothing on it (no hang-up, no data); after the
// last writer has closed it, it reports a hang-up, and reading returns the rest and then 0.
void FifoReader::readUntilClosed(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("no writer opened and closed " + fifo_.string() +
                                     " before the deadline");
        pollfd watched[2] = {{fifoDescriptor_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        const int ready = poll(watched, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            throw systemError("cannot poll", fifo_);
        if (ready <= 0)
            continue;
        if (watched[1].revents != 0)
            throw std::runtime_error("stopped reading " + fifo_.string() + " before a writer closed it");
        if (watched[0].revents == 0)
            continue;
        char chunk[4096];
        const ssize_t count = read(fifoDescriptor_, chunk, sizeof chunk);
        if (count == 0)
            return;
        if (count > 0)
            text_.append(chunk, static_cast<std::size_t>(count));
        else if (errno != EAGAIN && errno != EINTR)
            throw systemError("cannot read", fifo_);
    }
}

std::string FifoReader::text() {
    if (reader_.joinable())
        reader_.join();
    if (failure_)
        std::rethrow_exception(failure_);
    return text_;
}

} // namespace testsupport
