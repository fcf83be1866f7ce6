#pragma once

namespace vostrel {

// Points the process's standard output at a log file for the lifetime of the object, and gives the
// caller's standard output back afterwards. Only one may exist at a time.
class StandardOutputRedirect {
public:
    // Creates or empties the log file and points standard output at it: the log's descriptor takes
    // the place of standard output's, or, when standard output has none, the stream is reopened onto
    // the log. When the log cannot be opened, standard output is left untouched and isOpen() is false.
    explicit StandardOutputRedirect(const char* logPath);
    // Flushes and closes the log and restores the standard output the process had before; one that
    // had no descriptor is left open on the null device.
    ~StandardOutputRedirect();
    StandardOutputRedirect(const StandardOutputRedirect&) = delete;
    StandardOutputRedirect& operator=(const StandardOutputRedirect&) = delete;

    bool isOpen() const { return open_; }

private:
    bool open_ = false;
    // A duplicate of the descriptor standard output had before; -1 when it had none.
    int savedDescriptor_ = -1;
};

} // namespace vostrel
