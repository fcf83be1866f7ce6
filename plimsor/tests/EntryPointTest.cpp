#include "plimsor/plimsor.h"

#include "MidiBytes.h"
#include "MidiConversion.h"

#include "testsupport/FifoReader.h"
#include "testsupport/SharedData.h"
#include "testsupport/TemporaryFolder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plim {
namespace {

const std::string validMidi = testsupport::sharedData("midi/corrupt/00_valid.mid");
const std::string brokenMidi = testsupport::sharedData("midi/corrupt/05_no_running_status.mid");

// A fresh folder per test, removed with everything in it afterwards.
class EntryPoint : public testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::string dir() const { return folder_.path().string(); }

    // Sorted because readdir promises no order, so tests can compare the result with a fixed list.
    // Comparing the whole listing also shows up a temporary file that the library left behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir().c_str())) {
            while (const dirent* entry = readdir(d))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the library is called.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

    std::string read(const std::string& name) const { return testsupport::readFile(path(name)); }

    // Calls the library with standard error going to a file; returns its result.
    int call(const char* ini, const char* input, const char* output) {
        // Sends text already buffered to the real standard error, so that it doesn't end up in the
        // capture.
        std::fflush(stderr);
        const int saved = dup(2);
        const int capture = open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Redirecting descriptor 2 itself catches stdio and direct writes alike. Descriptor 2 then
        // keeps the file open, so the first descriptor can be closed.
        dup2(capture, 2);
        close(capture);
        const int result = plimsor(ini, input, output);
        // Must come before descriptor 2 is restored, or buffered messages would miss the capture
        // file.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        // Replaced by each call, so messages() only speaks of the latest one.
        messages_ = read("stderr.txt");
        // Removed so that files() lists just what the test and the library made.
        std::remove(path("stderr.txt").c_str());
        return result;
    }

    const std::string& messages() const { return messages_; }

    // Converts in memory, without the entry point. A failed conversion gives an empty string, and
    // its error and remarks are dropped.
    static std::string expectedGuido(const std::string& midiPath, const Settings& settings) {
        std::string error;
        std::vector<std::string> remarks;
        return convertMidi(testsupport::readBytes(midiPath), settings, error, remarks).value_or("");
    }

private:
    testsupport::TemporaryFolder folder_;
    std::string messages_;
};

TEST_F(EntryPoint, ConvertsWithTheDefaultsWhenTheSettingsFileIsMissing) {
    SKIP_WITHOUT_SHARED_DATA();
    const std::string ini = path("absent.ini");
    EXPECT_NE(call(ini.c_str(), validMidi.c_str(), path("out.gmn").c_str()), 0);
    EXPECT_EQ(messages(), validMidi + ": settings file " + ini + " not found, using the default settings\n");
    EXPECT_EQ(read("out.gmn"), expectedGuido(validMidi, Settings{}));
    EXPECT_EQ(files(), std::vector<std::string>{"out.gmn"});
}

TEST_F(EntryPoint, AppliesTheSettingsFileQuietly) {
    SKIP_WITHOUT_SHARED_DATA();
    write("settings.ini", "[output]\ntempo = no\n");
    EXPECT_NE(call(path("settings.ini").c_str(), validMidi.c_str(), path("out.gmn").c_str()), 0);
    EXPECT_EQ(messages(), "");
    Settings noTempo;
    noTempo.tempo = false;
    EXPECT_EQ(read("out.gmn"), expectedGuido(validMidi, noTempo));
    EXPECT_EQ(read("out.gmn").find("\\tempo"), std::string::npos);
}

TEST_F(EntryPoint, ReplacesAnEarlierOutputFile) {
    SKIP_WITHOUT_SHARED_DATA();
    write("out.gmn", "old");
    EXPECT_NE(call(path("none.ini").c_str(), validMidi.c_str(), path("out.gmn").c_str()), 0);
    EXPECT_EQ(read("out.gmn"), expectedGuido(validMidi, Settings{}));
    EXPECT_EQ(files(), std::vector<std::string>{"out.gmn"});
}

TEST_F(EntryPoint, GivesTheNewFileTheUsualPermissions) {
    SKIP_WITHOUT_SHARED_DATA();
    // The mask belongs to the whole process, so it is fixed for the call and put back before any
    // assertion can leave the test. With 022 an ordinary new file gets 0666 without 022, which is
    // 0644; one created privately with 0600 and then renamed into place would fail here.
    const mode_t mask = umask(022);
    EXPECT_NE(call(path("none.ini").c_str(), validMidi.c_str(), path("out.gmn").c_str()), 0);
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(path("out.gmn").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(EntryPoint, RefusesAMalformedSettingsFileNamingItsLine) {
    SKIP_WITHOUT_SHARED_DATA();
    write("bad.ini", "[grid]\ncolour = blue\n");
    EXPECT_EQ(call(path("bad.ini").c_str(), validMidi.c_str(), path("out.gmn").c_str()), 0);
    EXPECT_EQ(messages(), validMidi + ": " + path("bad.ini") + ":2: unknown key 'colour' in [grid]\n");
    EXPECT_EQ(files(), std::vector<std::string>{"bad.ini"});
}

TEST_F(EntryPoint, RefusesASettingsPathThatIsAFolder) {
    SKIP_WITHOUT_SHARED_DATA();
    mkdir(path("folder.ini").c_str(), 0700);
    EXPECT_EQ(call(path("folder.ini").c_str(), validMidi.c_str(), path("out.gmn").c_str()), 0);
    EXPECT_EQ(messages(),
              validMidi + ": cannot read settings file " + path("folder.ini") + ": is a directory\n");
    // Leaves the folder empty unless the refused call created something.
    rmdir(path("folder.ini").c_str());
    EXPECT_TRUE(files().empty());
}

TEST_F(EntryPoint, WritesBytesThatAreNotTextAsEscapes) {
    SKIP_WITHOUT_SHARED_DATA();
    // The length is given because the text holds a zero byte, at which a plain C string would end;
    // 16 bytes reach up to and including the equals sign. The literal is split after \x7F because
    // the E that follows would be read as another hex digit.
    write("binary.ini", std::string("\x7F"
                                    "ELF\x01\x00\x1B[2J\xFF\xC3\xA9\xC2\x85=\n",
                                    16));
    EXPECT_EQ(call(path("binary.ini").c_str(), validMidi.c_str(), path("out.gmn").c_str()), 0);
    // The bytes C3 A9 are a printable UTF-8 letter and pass unchanged. C2 85 is valid UTF-8 too
    // but encodes a control character, so it is escaped like 1B, and FF can't occur in UTF-8 at
    // all.
    EXPECT_EQ(messages(),
              validMidi + ": " + path("binary.ini") +
                  ":1: '\\x7FELF\\x01\\x00\\x1B[2J\\xFF\xC3\xA9\\xC2\\x85' comes before any [section]\n");
}

struct OutputCase {
    const char* name;
    // May be empty when the case needs no setup.
    std::function<void()> prepare;
    const char* output; // in the test's folder
    bool converted;
    std::string message; // INPUT stands for the input file, DIR for the test's folder
};

TEST_F(EntryPoint, OutputTargets) {
    SKIP_WITHOUT_SHARED_DATA();
    // A relative target such as in.mid is resolved from the link's own folder, so it reaches the
    // test's input.
    const auto link = [this](const char* target) {
        return [this, target] { symlink(target, path("link.gmn").c_str()); };
    };
    // Expected only in the two device cases: when output and input are the same file, the refusal
    // is the sole message, with no word about the settings.
    const std::string defaults = "INPUT: settings file DIR/none.ini not found, using the default settings\n";
    const OutputCase cases[] = {
        // Devices are reached through links in the test's folder, so that a library that renames over
        // them replaces only the link.
        {"full disk", link("/dev/full"), "link.gmn", false,
         defaults + "INPUT: not converted: cannot write DIR/link.gmn: No space left on device\n"},
        {"null device", link("/dev/null"), "link.gmn", true, defaults},
        {"output is the input", nullptr, "in.mid", false,
         "INPUT: not converted: the output file DIR/in.mid is the input file\n"},
        {"link to the input", link("in.mid"), "link.gmn", false,
         "INPUT: not converted: the output file DIR/link.gmn is the input file\n"},
    };
    const std::string input = path("in.mid");
    const std::vector<std::uint8_t> midi = testsupport::readBytes(validMidi);
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the clean-up at the end of the loop deletes it.
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), midi.size());
        if (c.prepare)
            c.prepare();
        EXPECT_EQ(call(path("none.ini").c_str(), input.c_str(), path(c.output).c_str()) != 0, c.converted);
        std::string expected = c.message;
        // Each search starts again from the beginning, so a path put in must not contain the word
        // it replaces.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"INPUT", input}, {"DIR", dir()}})
            for (std::size_t at = expected.find(from); at != std::string::npos; at = expected.find(from))
                expected.replace(at, from.size(), to);
        EXPECT_EQ(messages(), expected);
        EXPECT_EQ(testsupport::readBytes(input), midi) << "the input stays as it was";
        struct stat info {};
        if (std::string(c.output) == "link.gmn") {
            // lstat describes the link itself, where stat would follow it to the device or the
            // input.
            ASSERT_EQ(lstat(path("link.gmn").c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
        }
        // Clears the link as well, because symlink fails if the name already exists. Removing a
        // link leaves its target alone.
        for (const std::string& name : files())
            std::remove(path(name).c_str());
    }
}

TEST_F(EntryPoint, LinkToARegularFileStaysALinkAndItsFileIsReplaced) {
    SKIP_WITHOUT_SHARED_DATA();
    write("old.gmn", "old");
    ASSERT_EQ(symlink("old.gmn", path("link.gmn").c_str()), 0);
    EXPECT_NE(call(path("none.ini").c_str(), validMidi.c_str(), path("link.gmn").c_str()), 0);
    struct stat info {};
    ASSERT_EQ(lstat(path("link.gmn").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read("old.gmn"), expectedGuido(validMidi, Settings{}));
    // No third name may appear, so a temporary file beside either of them would fail the test.
    EXPECT_EQ(files(), (std::vector<std::string>{"link.gmn", "old.gmn"}));
}

TEST_F(EntryPoint, FifoIsWrittenIntoNotReplaced) {
    SKIP_WITHOUT_SHARED_DATA();
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // Set up before the call because opening a FIFO for writing normally blocks until something
    // has it open for reading.
    testsupport::FifoReader reader(path("fifo"));
    EXPECT_NE(call(path("none.ini").c_str(), validMidi.c_str(), path("fifo").c_str()), 0);
    EXPECT_EQ(reader.text(), expectedGuido(validMidi, Settings{}));
    struct stat info {};
    ASSERT_EQ(lstat(path("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(EntryPoint, LeavesNothingBehindForABrokenFile) {
    SKIP_WITHOUT_SHARED_DATA();
    EXPECT_EQ(call(path("none.ini").c_str(), brokenMidi.c_str(), path("out.gmn").c_str()), 0);
    // Searched for rather than compared whole, because the note about the missing settings file is
    // printed as well.
    EXPECT_NE(messages().find(brokenMidi +
                              ": not converted: track 1: data byte 0x3C where a status byte is needed"),
              std::string::npos)
        << messages();
    EXPECT_TRUE(files().empty());
}

TEST_F(EntryPoint, KeepsAnEarlierOutputFileWhenTheConversionFails) {
    SKIP_WITHOUT_SHARED_DATA();
    write("out.gmn", "old");
    EXPECT_EQ(call(path("none.ini").c_str(), brokenMidi.c_str(), path("out.gmn").c_str()), 0);
    // The earlier output must survive, so the target can't be truncated before the conversion has
    // succeeded.
    EXPECT_EQ(read("out.gmn"), "old");
    EXPECT_EQ(files(), std::vector<std::string>{"out.gmn"});
}

// Needs no shared data, as the input is meant to be absent.
TEST_F(EntryPoint, SaysWhenTheInputCannotBeRead) {
    const std::string input = path("missing.mid");
    EXPECT_EQ(call(path("none.ini").c_str(), input.c_str(), path("out.gmn").c_str()), 0);
    EXPECT_NE(messages().find(input + ": cannot read the MIDI file: No such file or directory\n"),
              std::string::npos)
        << messages();
    EXPECT_TRUE(files().empty());
}

TEST_F(EntryPoint, SaysWhenTheOutputCannotBeWritten) {
    SKIP_WITHOUT_SHARED_DATA();
    const std::string output = path("no/such/folder/out.gmn");
    EXPECT_EQ(call(path("none.ini").c_str(), validMidi.c_str(), output.c_str()), 0);
    EXPECT_NE(messages().find(validMidi + ": not converted: cannot write " + output + ": the folder " +
                              path("no/such/folder") + " does not exist\n"),
              std::string::npos)
        << messages();
}

TEST_F(EntryPoint, RefusesMissingPaths) {
    SKIP_WITHOUT_SHARED_DATA();
    EXPECT_EQ(call(nullptr, validMidi.c_str(), path("out.gmn").c_str()), 0);
    EXPECT_EQ(call("x.ini", nullptr, path("out.gmn").c_str()), 0);
    EXPECT_EQ(call("x.ini", validMidi.c_str(), nullptr), 0);
    // Begins with the library's name instead of the input path, which may itself be the missing
    // one.
    EXPECT_EQ(messages(), "plimsor: a settings, input or output path is missing\n");
    EXPECT_TRUE(files().empty());
}

TEST(Version, IsMajorTimesHundredPlusMinor) {
    // Major 1 and minor 0 give 1 * 100 + 0.
    EXPECT_EQ(plimsorVerInt(), 100);
}

} // namespace
} // namespace plim
