#include "MxlContainer.h"

#include "ScoreLimits.h"

#include <pugixml.hpp>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <memory>

namespace kelvane::host {

namespace {

constexpr const char* containerPath = "META-INF/container.xml";

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back and reports no failure, which
    // suits a deleter.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string hex(zip_uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// The whole content of the entry at path, or none with why in error (when there is no such entry,
// followed by what the entry is for). Its CRC-32 must be the one the container's directory gives: a
// stored entry is otherwise read as it is, however damaged.
std::optional<std::string> entryText(zip_t* archive, const std::string& path, const std::string& purpose,
                                     std::string& error) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, path.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        error = "the container has no entry " + path + purpose;
        return std::nullopt;
    }
    // Larger entries are not scores; the limit keeps a compressed bomb from filling the memory.
    if (stat.size > largestScoreText) {
        error = "the entry " + path + " is larger than " + std::to_string(largestScoreText >> 20) + " MiB";
        return std::nullopt;
    }
    const std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen(archive, path.c_str(), 0));
    if (!file) {
        error = "the entry " + path + " cannot be read: " + zip_strerror(archive);
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(stat.size), '\0');
    if (zip_fread(file.get(), text.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
        error = "the entry " + path + " cannot be read: " + zip_file_strerror(file.get());
        return std::nullopt;
    }
    const auto crc = static_cast<zip_uint32_t>(crc32(
        crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    if ((stat.valid & ZIP_STAT_CRC) == 0 || crc != stat.crc) {
        error = "the entry " + path + " is damaged: its CRC-32 is " + hex(crc) +
                ", the container's directory says " +
                ((stat.valid & ZIP_STAT_CRC) == 0 ? std::string("none") : hex(stat.crc)) + "; refused";
        return std::nullopt;
    }
    return text;
}

// A root file path that stays inside the container: relative, no "." or ".." parts, no empty part.
bool staysInside(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) {
        return false;
    }
    std::size_t from = 0;
    // The <= lets the loop see an empty last part: for "a/" the second round starts at 2, the
    // path's size, finds "" and refuses. For "a/b" the last slash is clamped to 3, from becomes 4
    // and the loop ends.
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        from = slash + 1;
    }
    return true;
}

} // namespace

MxlRootFile readMxlRootFile(const std::string& bytes, const std::string& name) {
    const auto failed = [&name](const std::string& why) {
        return MxlRootFile{std::nullopt, name + ": " + why};
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    Archive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        const std::string why = zip_error_strerror(&error);
        if (source) {
            zip_source_free(source);
        }
        zip_error_fini(&error);
        return failed("not a compressed MusicXML file (zip): " + why);
    }
    zip_error_fini(&error);
    std::string why;
    const std::optional<std::string> container = entryText(
        archive.get(), containerPath, "; a compressed MusicXML file names its root file there", why);
    if (!container) {
        return failed(why);
    }
    pugi::xml_document document;
    if (!document.load_buffer(container->data(), container->size())) {
        return failed(std::string(containerPath) + " is not XML");
    }
    const pugi::xml_node rootFile = document.child("container").child("rootfiles").child("rootfile");
    const std::string path = rootFile.attribute("full-path").value();
    if (!rootFile || path.empty()) {
        return failed(std::string(containerPath) + ": no /container/rootfiles/rootfile with a full-path");
    }
    if (!staysInside(path)) {
        return failed(std::string(containerPath) + ": the root file \"" + path +
                      "\" lies outside the container; refused");
    }
    std::optional<std::string> text = entryText(archive.get(), path, "", why);
    return text ? MxlRootFile{std::move(text), std::string()} : failed(why);
}

} // namespace kelvane::host
