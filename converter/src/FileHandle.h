#pragma once

#include <cstdio>
#include <memory>

namespace vostrel {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// An open C stream that is closed when it goes out of scope.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

} // namespace vostrel
