#pragma once

#include "FileIdentity.h"
#include "PathText.h"
#include "Problem.h"
#include "TemporaryFile.h"

#include <memory>
#include <optional>
#include <string>

namespace vostrel::cli {

// A file the program writes: its text goes first into a temporary file and reaches the target only
// when it is complete. A regular file (or a missing one) is replaced by renaming the temporary
// file, made in the same folder, over it, so that a failure or a kill leaves the old file as it
// was; a link to a regular file has the file it leads to replaced. A device, a FIFO, a link to one,
// and "-" (standard output) are written directly, after the text is complete, and never replaced.
class OutputTarget {
public:
    // Looks at the target once: what it is, and what file it names.
    explicit OutputTarget(std::string path);

    // The file the target names, for the checks that no file is written over another; none for "-".
    const FileIdentity* identity() const { return target_.identity ? &*target_.identity : nullptr; }

    // Creates the temporary file.
    Status prepare();
    // Where the text is written before commit(); only after a successful prepare().
    TemporaryFile& file() { return *temporary_; }
    // Puts the temporary file's text in place. Without a commit the temporary file is removed and
    // the target stays as it was.
    Status commit();

    // The path as the user gave it.
    const std::string& path() const { return path_; }
    // How messages name the target: its path, or "standard output".
    std::string displayName() const;

private:
    struct Target {
        // The target is a folder: it cannot be written.
        bool folder = false;
        // A regular file exists there, which the new one replaces.
        bool existing = false;
        // The file that the temporary file is renamed over (the target, or the file a link leads
        // to); empty when the text is copied to the target.
        std::string replaced;
        std::optional<FileIdentity> identity;
    };
    Target examine() const;
    Status copyToTarget();

    std::string path_;
    Target target_;
    // The file that the temporary file is renamed over; empty when the text is copied to the target.
    std::string replaced_;
    std::unique_ptr<TemporaryFile> temporary_;
};

} // namespace vostrel::cli
