#include "OutputFile.h"

#include "PrintableOutput.h"
#include "SignalCleanup.h"
#include "StandardStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#include <random>
#endif

namespace kelvane::host {

namespace {

namespace fs = std::filesystem;

std::string reason() {
    return std::strerror(errno);
}

#ifdef _WIN32
// Windows files have no modes to carry over. Nobody can remove or rename the temporary file while
// the host holds it open, so the plug-in opens it by its name: it is opened sharing reading and
// writing (which mkstemp does not), never deleting.
int createExclusive(std::string& pattern) {
    static const char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof characters - 2);
    const std::size_t ending = pattern.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t at = ending; at < pattern.size(); ++at) {
            pattern[at] = characters[pick(generator)];
        }
        const int file = _open(pattern.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                               _S_IREAD | _S_IWRITE);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

void giveMode(int, const std::string&) {}

std::string descriptorName(int) {
    return std::string();
}
#else
int createExclusive(std::string& pattern) {
    return mkostemp(pattern.data(), O_CLOEXEC);
}

// The mode a new file gets: that of the file it replaces, otherwise what the umask allows.
mode_t newFileMode(const std::string& replaced) {
    // The mask 07777 drops the file type and keeps the permission bits, so 0100640 gives 0640. The
    // umask can be read only by setting it, hence the second call that puts it back; a umask of
    // 022 gives 0644.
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

// The descriptor's own name, where the system offers one: it opens the file the descriptor holds,
// whatever became of the file's name.
std::string descriptorName(int descriptor) {
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    return access(name.c_str(), F_OK) == 0 ? name : std::string();
}
#endif

bool writeAll(int file, const std::string& text) {
    // write may accept only part of the text, as pipes often do, so the loop goes on from done. An
    // interrupted call is simply repeated.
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

// The whole file the descriptor holds, read from its start; false with errno set when that fails.
bool readAll(int file, std::string& text) {
    if (lseek(file, 0, SEEK_SET) != 0) {
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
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
    createTemporary((folder / ("." + name + ".XXXXXX")).string(), stream_ >= 0);
    if (descriptor_ < 0) {
        problem_ = "cannot write " + printableText(target) + ": cannot create a temporary file in " +
                   printableText(folder.string()) + ": " + reason();
        return;
    }
    giveMode(descriptor_, replaced.string());
    if (stream_ < 0) {
        target_ = replaced.string();
    }
}

void OutputFile::createTemporary(const std::string& pattern, bool anonymous) {
    std::string name = pattern;
    descriptor_ = createExclusive(name);
    if (descriptor_ < 0) {
        return;
    }
    temporaryName_ = std::make_unique<char[]>(name.size() + 1);
    std::memcpy(temporaryName_.get(), name.c_str(), name.size() + 1);
    cleanupSlot_ = registerForCleanup(temporaryName_.get());
    pluginPath_ = descriptorName(descriptor_);
    if (pluginPath_.empty()) {
        pluginPath_ = name;
    } else if (anonymous) {
        // Only read back through the descriptor: its name can go at once.
        removeName();
    }
}

OutputFile::~OutputFile() {
#ifdef _WIN32
    // A file that is open cannot be removed on Windows.
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
    removeName();
#else
    removeName();
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
#endif
}

void OutputFile::removeName() {
    if (temporaryName_) {
        unlink(temporaryName_.get());
    }
    unregisterForCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
    temporaryName_.reset();
}

std::string OutputFile::commit() {
    if (descriptor_ < 0) {
        return "";
    }
    return stream_ >= 0 ? copyToStream() : renameOverTarget();
}

std::string OutputFile::copyToStream() {
    std::string text;
    if (!readAll(descriptor_, text) || !writeAll(stream_, text)) {
        return "cannot write " + printableText(target_) + ": " + reason();
    }
    return "";
}

std::string OutputFile::renameOverTarget() {
    const std::string name = temporaryName_.get();
    const std::string replacedByAnother = "cannot replace " + printableText(target_) +
                                          ": its temporary file " + printableText(name) +
                                          " was replaced by another file";
#ifdef _WIN32
    close(descriptor_);
    descriptor_ = -1;
#else
    struct stat mine {};
    struct stat named {};
    const auto isMine = [&mine](const struct stat& other) {
        return S_ISREG(other.st_mode) && other.st_dev == mine.st_dev && other.st_ino == mine.st_ino;
    };
    if (fstat(descriptor_, &mine) != 0 || lstat(name.c_str(), &named) != 0 || !isMine(named)) {
        return replacedByAnother;
    }
#endif
    // std::filesystem::rename replaces an existing file on Windows too, where std::rename fails.
    std::error_code error;
    fs::rename(name, target_, error);
    if (error) {
        return "cannot replace " + printableText(target_) + ": " + error.message();
    }
    unregisterForCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
    temporaryName_.reset();
#ifndef _WIN32
    if (lstat(target_.c_str(), &named) != 0 || !isMine(named)) {
        return replacedByAnother;
    }
#endif
    return "";
}

} // namespace kelvane::host
