#include "FileReplacement.h"

#include "FileAccess.h"
#include "OutputTarget.h"
#include "PathText.h"

namespace vostrel::cli {

Status replaceFile(const std::filesystem::path& path, std::string_view contents) {
    OutputTarget target(pathText(path));
    const Status prepared = target.prepare();
    if (!prepared.ok())
        return prepared;
    if (!target.file().write(contents))
        return Status::failure("cannot write " + target.displayName() + ": " + lastErrorText());
    return target.commit();
}

} // namespace vostrel::cli
