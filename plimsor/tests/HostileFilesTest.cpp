#include "MidiBytes.h"
#include "MidiConversion.h"

#include "testsupport/LineDiff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plim {
namespace {

using test::Bytes;

// MIDI events built in code, for files too long to write out byte by byte.
class Events {
public:
    Events& at(std::uint32_t delta) {
        Bytes groups;
        do {
            groups.insert(groups.begin(),
                          static_cast<std::uint8_t>((delta & 0x7F) | (groups.empty() ? 0 : 0x80)));
            delta >>= 7;
        } while (delta > 0);
        bytes_.insert(bytes_.end(), groups.begin(), groups.end());
        return *this;
    }
    Events& bytes(std::initializer_list<std::uint8_t> data) {
        bytes_.insert(bytes_.end(), data);
        return *this;
    }
    Events& noteOn(int channel, int pitch) {
        return bytes({std::uint8_t(0x90 | channel), std::uint8_t(pitch), 80});
    }
    Events& noteOff(int channel, int pitch) {
        return bytes({std::uint8_t(0x80 | channel), std::uint8_t(pitch), 0});
    }
    // A note of `ticks` ticks after `delta` ticks.
    Events& note(std::uint32_t delta, int channel, int pitch, std::uint32_t ticks) {
        return at(delta).noteOn(channel, pitch).at(ticks).noteOff(channel, pitch);
    }
    Bytes track() const {
        Bytes events = bytes_;
        events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
        return test::track(events);
    }

private:
    Bytes bytes_;
};

// A format 1 file at one tick to the quarter note.
Bytes fileOfTracks(const std::vector<Events>& tracks) {
    Bytes file = test::header(1, static_cast<int>(tracks.size()), 1);
    for (const Events& t : tracks) {
        const Bytes chunk = t.track();
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

// 4/4 and C major from the start; after `changeAt` quarter notes D major and 90 quarter notes a minute.
Events conductor(std::uint32_t changeAt) {
    Events e;
    e.at(0).bytes({0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    e.at(0).bytes({0xFF, 0x59, 0x02, 0x00, 0x00});
    e.at(changeAt).bytes({0xFF, 0x59, 0x02, 0x02, 0x00});
    e.at(0).bytes({0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2B});
    return e;
}

std::string convert(const Bytes& midi, std::string& error) {
    std::vector<std::string> remarks;
    return convertMidi(midi, Settings(), error, remarks).value_or("");
}

// Three staves that play a quarter note, rest for 49749 measures and play again: more whole-measure
// rests than a score writes one by one, so each is one long rest. The key and tempo that change
// during the rest are written after it.
TEST(HostileFiles, RestsThroughVeryManyMeasuresAreOneLongRestEach) {
    std::vector<Events> tracks = {conductor(100000)};
    for (int pitch : {60, 64, 67})
        tracks.push_back(Events().note(0, 0, pitch, 1).note(198999, 0, pitch + 2, 1));
    std::string error;
    const std::string text = convert(fileOfTracks(tracks), error);
    const std::string expected = R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> c1/4 _*3/4 |
  _*49749/1 |
  \key<2> \tempo<"[1/4] = 90", "1/4=90"> d1/4 _*3/4 |
],
[ \staff<2> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> e1/4 _*3/4 |
  _*49749/1 |
  \key<2> f#1/4 _*3/4 |
],
[ \staff<3> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> g1/4 _*3/4 |
  _*49749/1 |
  \key<2> a1/4 _*3/4 |
]
}
)";
    EXPECT_EQ(text, expected) << error << testsupport::lineDiff(expected, text);
}

// One note held for 9999 quarter notes (more than a day at this tempo): tied at every bar line, once.
TEST(HostileFiles, ANoteHeldForADayIsTiedOnceABar) {
    std::string error;
    const std::string text = convert(fileOfTracks({conductor(0), Events().note(0, 0, 60, 9999)}), error);
    std::string expected =
        "{\n[ \\staff<1> \\clef<\"g2\">\n  \\key<0> \\meter<\"4/4\", autoBarlines=\"off\"> "
        "\\tempo<\"[1/4] = 90\", \"1/4=90\"> \\tie( c1/1 |\n";
    for (int measure = 1; measure < 2499; ++measure)
        expected += "  c1/1 |\n";
    expected += "  c1*3/4 ) _/4 |\n]\n}\n";
    EXPECT_TRUE(text == expected) << error << testsupport::lineDiff(expected, text);
}

struct Refusal {
    const char* name;
    Bytes midi;
    const char* error;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithTheLimitNamed) {
    std::string error;
    std::vector<std::string> remarks;
    EXPECT_FALSE(convertMidi(GetParam().midi, Settings(), error, remarks).has_value());
    EXPECT_EQ(error, GetParam().error);
}

// Three notes held through 49749 measures each: far more tied notes than a score writes out.
Bytes threeHeldNotes() {
    std::vector<Events> tracks = {conductor(0)};
    for (int pitch : {60, 64, 67})
        tracks.push_back(Events().note(0, 0, pitch, 199000));
    return fileOfTracks(tracks);
}

// 1/64 time (a sixteenth of a quarter note to the measure) and a note after 4000 quarter notes.
Bytes tinyMeasures() {
    Events e;
    e.at(0).bytes({0xFF, 0x58, 0x04, 0x01, 0x06, 0x18, 0x08});
    return fileOfTracks({e.note(4000, 0, 60, 1)});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Refused,
    testing::Values(Refusal{"heldNotes", threeHeldNotes(),
                            "notes are held through more than 100000 whole measures in all (each note of a "
                            "chord counted), more than this converter writes out"},
                    Refusal{"tinyMeasures", tinyMeasures(),
                            "the music lasts more than the 50000 measures this converter writes out"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// Files of at most 100 KB made to cost much: each converts, or is refused for a limit, within 64 MiB
// more than the test program holds (the address space, which is never smaller than the memory used).
// AddressSanitizer reserves far more address space than that; under it they are converted unlimited.
struct CostlyFile {
    const char* name;
    Bytes midi;
};

void PrintTo(const CostlyFile& file, std::ostream* out) {
    *out << file.name;
}

class CostlyFiles : public testing::TestWithParam<CostlyFile> {};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSpaceLimited = false;
#else
constexpr bool addressSpaceLimited = true;
#endif

std::size_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST_P(CostlyFiles, FitIn64MiB) {
    const Bytes& midi = GetParam().midi;
    ASSERT_LE(midi.size(), 100u * 1024);
    const rlimit space{addressSpace() + 64u * 1024 * 1024, addressSpace() + 64u * 1024 * 1024};
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (addressSpaceLimited)
            setrlimit(RLIMIT_AS, &space);
        char outcome = 'c';
        try {
            std::string error;
            std::vector<std::string> remarks;
            if (!convertMidi(midi, Settings(), error, remarks))
                outcome = error.find("memory") == std::string::npos ? 'r' : 'm';
        } catch (const std::bad_alloc&) {
            outcome = 'm';
        }
        (void)!write(result[1], &outcome, 1);
        _exit(0);
    }
    close(result[1]);
    char outcome = '?';
    (void)!read(result[0], &outcome, 1);
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(outcome, 'm') << "ran out of memory";
    EXPECT_NE(outcome, '?') << "said nothing";
}

// Tracks of one note at the start and one 199990 quarter notes later.
Bytes restsInManyTracks() {
    std::vector<Events> tracks(3300);
    for (Events& t : tracks)
        t.note(0, 0, 60, 1).note(199989, 0, 62, 1);
    return fileOfTracks(tracks);
}

// 16 tracks of eight notes one tick apart, held for 199900 quarter notes.
Bytes heldChordsInManyTracks() {
    std::vector<Events> tracks(16);
    for (int t = 0; t < 16; ++t) {
        for (int k = 0; k < 8; ++k)
            tracks[t].at(k > 0 ? 1 : 0).noteOn(t % 9, 40 + 3 * t + k);
        for (int k = 0; k < 8; ++k)
            tracks[t].at(k > 0 ? 1 : 199900).noteOff(t % 9, 40 + 3 * t + k);
    }
    return fileOfTracks(tracks);
}

// 1500 tracks of three notes at times spread over 190000 quarter notes, each held to its track's end.
Bytes heldNotesInManyTracks() {
    std::vector<Events> tracks(1500);
    std::uint32_t seed = 1;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % range;
    };
    for (std::size_t t = 0; t < tracks.size(); ++t)
        for (int k = 0; k < 3; ++k)
            tracks[t].at(next(63000)).noteOn(static_cast<int>(t % 9), 40 + static_cast<int>(next(50)));
    return fileOfTracks(tracks);
}

// One track of `count` notes `apart` quarter notes apart, each a quarter note long.
Bytes notesApart(int count, std::uint32_t apart, Events track = Events()) {
    for (int i = 0; i < count; ++i)
        track.note(i > 0 ? apart - 1 : 0, 0, 60 + i % 12, 1);
    return fileOfTracks({track});
}

// One note and `count` meta events of `size` bytes after it, `apart` quarter notes apart.
Bytes metaEvents(int count, std::initializer_list<std::uint8_t> event, std::uint32_t apart) {
    Events track;
    track.at(0).noteOn(0, 60);
    for (int i = 0; i < count; ++i)
        track.at(apart).bytes(event);
    track.at(0).noteOff(0, 60);
    return fileOfTracks({track});
}

// Key signatures from seven flats to seven sharps in turn, and time signatures of 1/1 to 13/64.
Bytes changingSignatures(bool keys) {
    Events track;
    track.at(0).noteOn(0, 60);
    for (int i = 0; i < (keys ? 12000 : 11000); ++i)
        if (keys)
            track.at(16).bytes({0xFF, 0x59, 0x02, std::uint8_t(i % 15 - 7), std::uint8_t(i % 2)});
        else
            track.at(16).bytes({0xFF, 0x58, 0x04, std::uint8_t(1 + i % 13), std::uint8_t(i % 7), 0x18, 0x08});
    track.at(0).noteOff(0, 60);
    return fileOfTracks({track});
}

// 16000 notes struck at once.
Bytes oneHugeChord() {
    Events track;
    for (int i = 0; i < 16000; ++i)
        track.at(0).noteOn(0, i % 128);
    track.at(1).noteOff(0, 0);
    return fileOfTracks({track});
}

INSTANTIATE_TEST_SUITE_P(
    AtMost100KB, CostlyFiles,
    testing::Values(CostlyFile{"restsInManyTracks", restsInManyTracks()},
                    CostlyFile{"heldChordsInManyTracks", heldChordsInManyTracks()},
                    CostlyFile{"heldNotesInManyTracks", heldNotesInManyTracks()},
                    CostlyFile{"notesFarApart", notesApart(12000, 12)},
                    CostlyFile{"keySignatures", changingSignatures(true)},
                    CostlyFile{"timeSignatures", changingSignatures(false)},
                    CostlyFile{"tempoChanges", metaEvents(12000, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 16)},
                    CostlyFile{"tinyMeasures", tinyMeasures()}, CostlyFile{"oneHugeChord", oneHugeChord()}),
    [](const testing::TestParamInfo<CostlyFile>& param) { return std::string(param.param.name); });

} // namespace
} // namespace plim
