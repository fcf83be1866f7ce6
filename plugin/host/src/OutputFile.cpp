#include "OutputFile.h"

#include "StandardStream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#endif

namespace kelvane::host {

namespace {

namespace fs = std::filesystem;

std::string reason() {
    return std::strerror(errno);
}

#ifdef _WIN32
// Windows files have no modes to carry over; the temporary file is only ever opened here.
int createTemporary(std::string& pattern) {
    return mkstemp(pattern.data());
}

void giveMode(int, const std::string&) {}
#else
int createTemporary(std::string& pattern) {
    return mkostemp(pattern.data(), O_CLOEXEC);
}

// The mode a new file gets: that of the file it replaces, otherwise what the umask allows.
mode_t newFileMode(const std::string& replaced) {
    struct stat status {};
    if (stat(replaced.c_str(), &status) == 0) {
        return status.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void giveMode(int file, const std::string& replaced) {
    fchmod(file, newFileMode(replaced));
}
#endif

bool writeAll(int file, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(file, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Copies the file at path to the open file stream; false with errno set when that fails.
bool copyToStream(const std::string& path, int stream) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return writeAll(stream, text);
}

} // namespace

OutputFile::OutputFile(const std::string& target) : target_(target), stream_(standardStreamOf(target)) {
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (stream_ < 0 && fs::exists(status) && !fs::is_regular_file(status)) {
        pluginPath_ = target;
        return;
    }
    // A link to a regular file is kept: its target is replaced. A standard stream is written when the
    // export succeeded, from a file in the temporary folder.
    const fs::path replaced = stream_ >= 0 ? fs::path() : fs::weakly_canonical(target, error);
    const fs::path folder = stream_ >= 0 ? fs::temp_directory_path(error) : replaced.parent_path();
    const std::string name = stream_ >= 0 ? "kelvane-host" : replaced.filename().string();
    std::string pattern = (folder / ("." + name + ".XXXXXX")).string();
    const int file = createTemporary(pattern);
    if (file < 0) {
        problem_ = "cannot write " + target + ": cannot create a temporary file in " + folder.string() +
                   ": " + reason();
        return;
    }
    giveMode(file, replaced.string());
    close(file);
    temporary_ = pattern;
    pluginPath_ = pattern;
    if (stream_ < 0) {
        target_ = replaced.string();
    }
}

OutputFile::~OutputFile() {
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
}

std::string OutputFile::commit() {
    if (temporary_.empty()) {
        return "";
    }
    if (stream_ >= 0) {
        return copyToStream(temporary_, stream_) ? "" : "cannot write " + target_ + ": " + reason();
    }
    // std::filesystem::rename replaces an existing file on Windows too, where std::rename fails.
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) {
        return "cannot replace " + target_ + ": " + error.message();
    }
    temporary_.clear();
    return "";
}

} // namespace kelvane::host
