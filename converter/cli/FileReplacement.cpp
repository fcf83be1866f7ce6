#include "FileReplacement.h"

#include "TemporaryFile.h"

std::string replaceFile(const std::filesystem::path& path, std::string_view contents) {
    const TemporaryFile temporary(path.string() + ".tmp", contents);
    if (!temporary.isCreated())
        return "cannot write " + temporary.path() +
               " (it exists, the folder is not writable or the disk is full)";
    namespace fs = std::filesystem;
    std::error_code error;
    // Readable by others like any file the user writes; the temporary file was made private.
    fs::permissions(temporary.path(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read,
                    error);
    fs::rename(temporary.path(), path, error);
    if (error)
        return "cannot rename " + temporary.path() + " to " + path.string() + ": " + error.message();
    return {};
}
