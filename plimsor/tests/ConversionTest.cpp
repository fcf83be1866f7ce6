#include "MidiBytes.h"
#include "MidiConversion.h"

#include "testsupport/LineDiff.h"
#include "testsupport/SharedData.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace plim {
namespace {

using test::midiFile;

// Conductor track: 4/4, C major, 120 quarter notes a minute.
const char* const commonTime = R"(00 FF 58 04 04 02 18 08 ; time signature 4/4
00 FF 59 02 00 00 ; key signature: no sharps or flats, major
00 FF 51 03 07 A1 20 ; tempo: 500000 microseconds a quarter note
00 FF 2F 00 ; end of track)";

struct Golden {
    const char* name;
    test::Bytes midi;
    const char* gmn;
    DrumPolicy drums = DrumPolicy::omit;
    bool graceNotes = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Golden.
// Without it a failing case would be described by a dump of the struct's bytes.
void PrintTo(const Golden& golden, std::ostream* out) {
    *out << golden.name;
}

// Needs no state of its own; it only ties the cases to the test below.
class GoldenFiles : public testing::TestWithParam<Golden> {};

TEST_P(GoldenFiles, ConvertToExactlyThisGuidoText) {
    Settings settings;
    settings.drums = GetParam().drums;
    settings.graceNotes = GetParam().graceNotes;
    std::string error;
    std::vector<std::string> remarks;
    const auto text = convertMidi(GetParam().midi, settings, error, remarks);
    ASSERT_TRUE(text.has_value()) << error;
    EXPECT_EQ(*text, GetParam().gmn) << testsupport::lineDiff(GetParam().gmn, *text);
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, GoldenFiles,
    testing::Values(
        Golden{"scale", midiFile({commonTime, R"(00 FF 03 05 46 6C 75 74 65 ; track name "Flute"
00 90 3C 50 ; note-on C4
83 60 80 3C 40 ; a quarter note (480 ticks) later: note-off C4
00 90 3E 50 ; D4
83 60 80 3E 40
00 90 40 50 ; E4
83 60 80 40 40
00 90 41 50 ; F4
83 60 80 41 40
00 90 43 50 ; G4
83 60 80 43 40
00 90 45 50 ; A4
83 60 80 45 40
00 90 47 50 ; B4
83 60 80 47 40
00 90 48 50 ; C5
83 60 80 48 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \instr<"Flute"> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c1/4 d1/4 e1/4 f1/4 |
  g1/4 a1/4 b1/4 c2/4 |
]
}
)"},
        Golden{"playedScale",
               midiFile({commonTime,
                         R"(00 90 3C 50 ; C4 at 0: played, onsets a few ticks off and notes held for 80-90%
83 10 80 3C 40 ; off at 400
4E 90 3E 50 ; D4 at 478
83 1A 80 3E 40 ; off at 888
43 90 40 50 ; E4 at 955
83 24 80 40 40
56 90 41 50 ; F4 at 1461
83 00 80 41 40
79 90 43 50 ; G4 at 1966
83 10 80 43 40
21 90 45 50 ; A4 at 2399
83 10 80 45 40
60 90 47 50 ; B4 at 2895
83 18 80 47 40
30 90 48 50 ; C5 at 3351
83 20 80 48 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c1/4 d1/4 e1/4 f1/4 |
  g1/4 a1/4 b1/4 c2/4 |
]
}
)"},
        Golden{"chord", midiFile({commonTime, R"(00 90 3C 50 ; C4, E4 and G4 together, with running status
00 40 50
00 43 50
87 40 3C 00 ; a half note later: note-ons of velocity 0 end them
00 40 00
00 43 00
00 41 50 ; F4, A4 and C5
00 45 50
00 48 50
87 40 41 00
00 45 00
00 48 00
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> {c1/2, e1/2, g1/2} {f1/2, a1/2, c2/2} |
]
}
)"},
        Golden{"rest", midiFile({commonTime, R"(00 90 3C 50 ; C4, a quarter note
83 60 80 3C 40
83 60 90 40 50 ; a quarter note of silence, then E4 for a half note
87 40 80 40 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c1/4 _/4 e1/2 |
]
}
)"},
        Golden{"tieAcrossTheBarLine",
               midiFile({R"(00 FF 58 04 03 02 18 08 ; 3/4
00 FF 59 02 00 00
00 FF 2F 00)",
                         R"(00 90 3C 50 ; C4 quarter
83 60 80 3C 40
00 90 3E 50 ; D4 quarter
83 60 80 3E 40
00 90 40 50 ; E4 half note from beat 3: crosses the bar line
87 40 80 40 40
00 90 41 50 ; F4
83 60 80 41 40
00 90 43 50 ; G4
83 60 80 43 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"3/4", autoBarlines="off"> c1/4 d1/4 \tie( e1/4 |
  e1/4 ) f1/4 g1/4 |
]
}
)"},
        Golden{"sixEight",
               midiFile({R"(00 FF 58 04 06 03 18 08 ; 6/8
00 FF 59 02 01 00 ; one sharp
00 FF 2F 00)",
                         R"(00 90 43 50 ; G4 dotted quarter (720 ticks)
85 50 80 43 40
00 90 45 50 ; A4 eighth (240)
81 70 80 45 40
00 90 43 50 ; G4 eighth
81 70 80 43 40
00 90 42 50 ; F#4 eighth
81 70 80 42 40
00 90 40 50 ; E4 dotted half (1440)
8B 20 80 40 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<1> \meter<"6/8", autoBarlines="off"> g1*3/8 a1/8 g1/8 f#1/8 |
  e1*3/4 |
]
}
)"},
        Golden{"threeFlats",
               midiFile({R"(00 FF 58 04 04 02 18 08
00 FF 59 02 FD 00 ; key signature: three flats
00 FF 2F 00)",
                         R"(00 90 3F 50 ; E-flat major scale: Eb4
83 60 80 3F 40
00 90 41 50 ; F4
83 60 80 41 40
00 90 43 50 ; G4
83 60 80 43 40
00 90 44 50 ; Ab4
83 60 80 44 40
00 90 46 50 ; Bb4
83 60 80 46 40
00 90 48 50 ; C5
83 60 80 48 40
00 90 4A 50 ; D5
83 60 80 4A 40
00 90 4B 50 ; Eb5
83 60 80 4B 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<-3> \meter<"4/4", autoBarlines="off"> e&1/4 f1/4 g1/4 a&1/4 |
  b&1/4 c2/4 d2/4 e&2/4 |
]
}
)"},
        Golden{"upbeat",
               midiFile({R"(00 FF 58 04 03 03 18 08 ; 3/8 for one measure: the upbeat
00 FF 59 02 00 00
85 50 FF 58 04 04 02 18 08 ; then 4/4
00 FF 2F 00)",
                         R"(00 90 43 50 ; G4, A4, B4 eighths
81 70 80 43 40
00 90 45 50
81 70 80 45 40
00 90 47 50
81 70 80 47 40
00 90 48 50 ; C5 whole note
8F 00 80 48 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> g1/8 a1/8 b1/8 |
  c2/1 |
]
}
)"},
        Golden{"graceNote", midiFile({commonTime, R"(00 90 3E 50 ; D4 for 32 ticks: an ornament
20 80 3E 40
00 90 3C 50 ; C4, delayed by the ornament, to the half note
87 20 80 3C 40
00 90 40 50 ; E4 half note
87 40 80 40 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> \grace(d1/16) c1/2 e1/2 |
]
}
)"},
        // A scale played 0.1 quarter note late throughout is moved back onto the beat.
        Golden{"playedLate",
               midiFile({commonTime, R"(30 90 3C 50 ; C4 0.1 quarter note late, and every note after it
83 60 80 3C 40
00 90 3E 50
83 60 80 3E 40
00 90 40 50
83 60 80 40 40
00 90 41 50
83 60 80 41 40
00 90 43 50
83 60 80 43 40
00 90 45 50
83 60 80 45 40
00 90 47 50
83 60 80 47 40
00 90 48 50
83 60 80 48 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c1/4 d1/4 e1/4 f1/4 |
  g1/4 a1/4 b1/4 c2/4 |
]
}
)"},
        // A tempo event that repeats the tempo in effect writes no mark; the change after it does.
        Golden{"repeatedTempo",
               midiFile({R"(00 FF 58 04 04 02 18 08 ; 4/4
00 FF 59 02 00 00 ; C major
00 FF 51 03 07 A1 20 ; 120 quarter notes a minute
87 40 FF 51 03 07 A1 20 ; at beat 3: 120 again
87 40 FF 51 03 09 27 C0 ; at beat 5: 100
00 FF 2F 00)",
                         R"(00 90 3C 50 ; C4 for two measures
9E 00 80 3C 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> \tie( c1/1 |
  \tempo<"[1/4] = 100", "1/4=100"> c1/1 ) |
]
}
)"},
        // With grace notes switched off, the ornament is a note of its own.
        Golden{"graceNoteOff", midiFile({commonTime, R"(00 90 3E 50 ; D4 for 32 ticks: an ornament
20 80 3E 40
00 90 3C 50 ; C4, delayed by the ornament, to the half note
87 20 80 3C 40
00 90 40 50 ; E4 half note
87 40 80 40 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> d1/48 \tie( c1/48 c1/24 c1/12 c1/6 c1/6 ) e1/2 |
]
}
)",
               DrumPolicy::omit, false},
        Golden{"triplets", midiFile({commonTime, R"(00 90 3C 50 ; C4, D4, E4: eighth triplets (160 ticks)
81 20 80 3C 40
00 90 3E 50
81 20 80 3E 40
00 90 40 50
81 20 80 40 40
00 90 41 50 ; F4 quarter
83 60 80 41 40
00 90 43 50 ; G4 half
87 40 80 43 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c1/12 d1/12 e1/12 f1/4 g1/2 |
]
}
)"},
        Golden{"tripletSixteenthTurn", midiFile({commonTime, R"(00 90 43 50 ; G4, A4: eighths
81 70 80 43 40
00 90 45 50
81 70 80 45 40
00 90 48 50 ; C5, D5, C5: a turn in sixteenth triplets (80 ticks), exactly on time
50 80 48 40
00 90 4A 50
50 80 4A 40
00 90 48 50
50 80 48 40
00 90 47 50 ; B4 eighth
81 70 80 47 40
00 90 45 50 ; A4 half
87 40 80 45 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> g1/8 a1/8 c2/24 d2/24 c2/24 b1/8 a1/2 |
]
}
)"},
        Golden{"rolledChord", midiFile({commonTime, R"(00 90 30 50 ; C3, G3, C4, E4: rolled, as exported,
1E 90 37 50 ; each note 30 ticks after the one before
1E 90 3C 50
1E 90 40 50
86 66 80 30 40 ; all end together after a half note (870 ticks after E4 began)
00 80 37 40
00 80 3C 40
00 80 40 40
00 90 30 50 ; the same chord, not rolled
00 90 37 50
00 90 3C 50
00 90 40 50
87 40 80 30 40
00 80 37 40
00 80 3C 40
00 80 40 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> {c0/2, g0/2, c1/2, e1/2} {c0/2, g0/2, c1/2, e1/2} |
]
}
)"},
        Golden{"pianoInOneTrack", midiFile({commonTime, R"(00 90 30 50 ; both hands in one track (a piano):
00 90 37 50 ; the left hand's C3 and G3 with the right hand's E4 and C5
00 90 40 50
00 90 48 50
83 60 80 40 40 ; a quarter note later the right hand plays on, down to B3 and A3
00 80 48 40
00 90 3E 50 ; D4
83 60 80 3E 40
00 90 3B 50 ; B3
83 60 80 3B 40
00 90 39 50 ; A3, while the left hand still holds its fifth
83 60 80 39 40
00 80 30 40
00 80 37 40
00 90 24 50 ; C2 and C3 in the left hand, a chord of E4, G4 and C5 in the right
00 90 30 50
00 90 40 50
00 90 43 50
00 90 48 50
8F 00 80 24 40
00 80 30 40
00 80 40 40
00 80 43 40
00 80 48 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> {e1/4, c2/4} d1/4 b0/4 a0/4 |
  {e1/1, g1/1, c2/1} |
],
[ \staff<2> \clef<"f4">
  \key<0> \meter<"4/4", autoBarlines="off"> {c0/1, g0/1} |
  {c-1/1, c0/1} |
]
}
)"},
        Golden{"twoVoices", midiFile({commonTime, R"(00 C0 18 ; a guitar (program 25), on one staff
00 90 30 50 ; C3 held for a whole note
00 90 48 50 ; under C5, D5, E5, F5 quarters
83 60 80 48 40
00 90 4A 50
83 60 80 4A 40
00 90 4C 50
83 60 80 4C 40
00 90 4D 50
83 60 80 4D 40
00 80 30 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2"> \stemsUp
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c2/4 d2/4 e2/4 f2/4 |
],
[ \staff<1> \clef<"g2"> \stemsDown
  \key<0> \meter<"4/4", autoBarlines="off"> c0/1 |
]
}
)"},
        Golden{"drumStaff",
               midiFile({commonTime, R"(00 90 3C 50 ; C4 whole note
8F 00 80 3C 40
00 FF 2F 00)",
                         R"(00 99 24 60 ; channel 10: bass drum, 16 ticks
10 89 24 00
83 50 99 26 60 ; snare
10 89 26 00
83 50 99 24 60
10 89 24 00
83 50 99 26 60
10 89 26 00
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c1/1 |
],
[ \staff<2> \clef<"perc">
  \meter<"4/4", autoBarlines="off"> f1/4 c2/4 f1/4 c2/4 |
]
}
)",
               DrumPolicy::staff},
        Golden{"format0ByChannel",
               midiFile({R"(00 FF 03 04 54 75 6E 65 ; track name "Tune": the title
00 FF 58 04 02 02 18 08 ; 2/4
00 FF 59 02 00 00
00 90 48 50 ; C5 on channel 1
00 91 30 50 ; C3 on channel 2
87 40 80 48 40
00 81 30 40
00 FF 2F 00)"},
                        0),
               R"({
[ \title<"Tune"> \staff<1> \clef<"g2">
  \key<0> \meter<"2/4", autoBarlines="off"> c2/2 |
],
[ \staff<2> \clef<"f4">
  \key<0> \meter<"2/4", autoBarlines="off"> c0/2 |
]
}
)"},
        Golden{"tempoChange",
               midiFile({R"(00 FF 58 04 02 02 18 08 ; 2/4
00 FF 59 02 00 00
00 FF 51 03 07 A1 20 ; 120 a minute
87 40 FF 51 03 0F 42 40 ; 60 a minute from the second measure
00 FF 2F 00)",
                         R"(00 90 3C 50
87 40 80 3C 40
00 90 3E 50
87 40 80 3E 40
00 FF 2F 00)"}),
               R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"2/4", autoBarlines="off"> \tempo<"[1/4] = 120", "1/4=120"> c1/2 |
  \tempo<"[1/4] = 60", "1/4=60"> d1/2 |
]
}
)"},
        Golden{"noNotes", midiFile({commonTime}), "{\n\n}\n"}),
    [](const testing::TestParamInfo<Golden>& param) { return std::string(param.param.name); });

// Durations in whole notes times this: every grid the settings allow, triplets included, divides it.
constexpr long ticksPerWhole = 768;

// One sequence of a GUIDO text as plimsor writes it: its staff, the meter and the summed event
// durations of each bar, and every event duration (grace notes aside), in ticks.
struct Sequence {
    int staff = 0;
    std::vector<long> barMeters;
    std::vector<long> barLengths;
    std::vector<long> durations;
};

// The duration of an event such as "f#2*3/8", "_/4" or "{b1/8, c#2/8}" (its first note), in ticks;
// -1 when it does not fall on the tick grid.
long eventTicks(const std::string& event) {
    static const std::regex duration(R"((?:\*(\d+))?/(\d+))");
    std::smatch match;
    std::regex_search(event, match, duration);
    const long numerator = match[1].matched ? std::stol(match[1]) : 1;
    const long denominator = std::stol(match[2]);
    return ticksPerWhole * numerator % denominator == 0 ? ticksPerWhole * numerator / denominator : -1;
}

std::vector<Sequence> sequencesOf(const std::string& text) {
    static const std::regex sequenceText(R"(\n\[ ([^]*?)\n\])");
    static const std::regex grace(R"(\\grace\([^)]*\))");
    static const std::regex meter(R"re(\\meter<"(\d+)/(\d+)")re");
    static const std::regex tag(R"(\\\w+<[^>]*>)");
    static const std::regex event(R"(\{[^}]*\}|[a-g][#&]*-?\d+(?:\*\d+)?/\d+|_(?:\*\d+)?/\d+)");
    std::vector<Sequence> sequences;
    for (std::sregex_iterator it(text.begin(), text.end(), sequenceText), end; it != end; ++it) {
        Sequence sequence;
        const std::string body = std::regex_replace((*it)[1].str(), grace, " ");
        sequence.staff = std::stoi(body.substr(body.find("\\staff<") + 7));
        long barMeter = ticksPerWhole;
        std::istringstream bars(body);
        for (std::string bar; std::getline(bars, bar, '|');) {
            if (bars.eof())
                break; // what follows the last bar line
            std::smatch meterMatch;
            if (std::regex_search(bar, meterMatch, meter))
                barMeter = ticksPerWhole * std::stol(meterMatch[1]) / std::stol(meterMatch[2]);
            const std::string events = std::regex_replace(bar, tag, " ");
            long length = 0;
            for (std::sregex_iterator e(events.begin(), events.end(), event), none; e != none; ++e) {
                sequence.durations.push_back(eventTicks(e->str()));
                length += sequence.durations.back();
            }
            sequence.barMeters.push_back(barMeter);
            sequence.barLengths.push_back(length);
        }
        sequences.push_back(sequence);
    }
    return sequences;
}

// Every grid the settings allow, with and without triplets, and the smallest and largest voice limits,
// on a real performance of four parts: whatever the settings, the text has the four staves with at most
// the allowed voices each, every voice has every bar filled to its meter, and every duration lies on
// the grid (on a third of it where triplets are allowed).
TEST(Conversion, WorksWithEveryGridAndVoiceLimit) {
    SKIP_WITHOUT_SHARED_DATA();
    const test::Bytes midi =
        testsupport::readBytes(testsupport::sharedData("midi/pairs/Dynamic_Strings.human.mid"));
    for (int finest : {1, 2, 4, 8, 16})
        for (bool triplets : {false, true})
            for (int voices : {1, 8}) {
                SCOPED_TRACE(testing::Message()
                             << "finest " << finest << ", triplets " << triplets << ", voices " << voices);
                Settings settings;
                settings.finestDivision = finest;
                settings.triplets = triplets;
                settings.maxVoices = voices;
                std::string error;
                std::vector<std::string> remarks;
                const auto text = convertMidi(midi, settings, error, remarks);
                ASSERT_TRUE(text.has_value()) << error;
                ASSERT_EQ(text->substr(text->size() - 5), "\n]\n}\n");
                const std::vector<Sequence> sequences = sequencesOf(*text);
                std::map<int, int> voicesOfStaff;
                for (const Sequence& sequence : sequences)
                    ++voicesOfStaff[sequence.staff];
                ASSERT_EQ(voicesOfStaff.size(), 4u) << *text;
                for (const auto& [staff, count] : voicesOfStaff)
                    EXPECT_LE(count, voices) << "staff " << staff;
                const long plain = ticksPerWhole / (4 * finest);
                const long step = triplets ? plain / 3 : plain;
                for (const Sequence& sequence : sequences) {
                    EXPECT_EQ(sequence.barLengths, sequence.barMeters) << "staff " << sequence.staff << "\n"
                                                                       << *text;
                    EXPECT_EQ(sequence.barLengths.size(), sequences.front().barLengths.size());
                    for (const long duration : sequence.durations) {
                        EXPECT_GT(duration, 0) << "staff " << sequence.staff;
                        EXPECT_EQ(duration % step, 0) << duration << " ticks, staff " << sequence.staff;
                    }
                }
            }
}

TEST(Conversion, GivesTheSameTextEveryTime) {
    SKIP_WITHOUT_SHARED_DATA();
    const test::Bytes midi =
        testsupport::readBytes(testsupport::sharedData("midi/pairs/Brassed_Up.human.mid"));
    std::string error;
    std::vector<std::string> remarks;
    const auto first = convertMidi(midi, Settings{}, error, remarks);
    const auto second = convertMidi(midi, Settings{}, error, remarks);
    ASSERT_TRUE(first.has_value()) << error;
    ASSERT_TRUE(second.has_value()) << error;
    EXPECT_EQ(*first, *second);
}

TEST(Conversion, ReportsAReadErrorWithItsOffset) {
    std::string error;
    std::vector<std::string> remarks;
    // The data holds the chunk name MThd and then two of the four bytes of the chunk's length.
    EXPECT_FALSE(convertMidi(testsupport::annotatedBytes("4D 54 68 64 00 00"), Settings{}, error, remarks)
                     .has_value());
    // The offset is where the incomplete length field begins, 4, and not where the data stops, 6.
    EXPECT_EQ(error, "the data ends inside the header (at byte 4)");
}

TEST(Conversion, RefusesMusicTooLongToWriteOut) {
    // One note lasting 0x0FFFFFFF ticks at one tick per quarter note.
    std::string error;
    std::vector<std::string> remarks;
    // FF FF FF 7F is the largest time a MIDI variable-length number can hold, 268435455 ticks. At
    // one tick a quarter note, a few bytes of input would ask for over 268 million quarter notes
    // of output, so the limit of 200000 has to refuse them.
    EXPECT_FALSE(
        convertMidi(midiFile({"00 90 3C 40\nFF FF FF 7F 80 3C 40"}, 1, 1), Settings{}, error, remarks));
    // Only the end of the message is compared, which leaves the length it reports open.
    EXPECT_NE(error.find("quarter notes, more than the 200000 this converter writes out"), std::string::npos)
        << error;
}

// A track of eighth notes at the given pitches, one after another.
std::string eighths(const std::vector<int>& pitches) {
    // The result is the hex text of a complete track for midiFile(). Each note starts where the
    // last one ended and lasts 81 70, that is 128 + 112 = 240 ticks, an eighth note at 480 ticks a
    // quarter.
    std::string text;
    char event[48];
    for (int pitch : pitches) {
        // Pitches must lie between 0 and 127: a larger value would not be a MIDI data byte. Each
        // then takes two hex digits, 60 becoming 3C, and the two lines come to 27 characters, well
        // within the buffer.
        std::snprintf(event, sizeof event, "00 90 %02X 50\n81 70 80 %02X 40\n", pitch, pitch);
        text += event;
    }
    return text + "00 FF 2F 00";
}

// The key signatures written, each with the number of the measure it starts (counted from 0).
std::vector<std::pair<int, int>> keysWritten(const std::string& gmn) {
    // Each vertical bar counts as a bar line, and the count runs on through the whole text. The
    // numbers are therefore right only for music on one staff in one voice, with no bar inside a
    // title or name. A text with key 0 at its start and key 4 after two bars gives {0, 0} and {2,
    // 4}.
    std::vector<std::pair<int, int>> keys;
    int measure = 0;
    for (std::size_t i = 0; i < gmn.size(); ++i)
        if (gmn[i] == '|')
            ++measure;
        else if (gmn.compare(i, 5, "\\key<") == 0)
            keys.emplace_back(measure, std::stoi(gmn.substr(i + 5)));
    // The numbers were read up to the closing bracket, where stoi stops; flats come out negative,
    // three of them as -3.
    return keys;
}

// Without key events, a section that settles in a new key gets its signature at its first bar line, and
// a passage in another key that returns does not; the notes are spelled in the signatures written.
TEST(Conversion, ChangesTheKeySignatureForASectionInANewKey) {
    const std::vector<int> inC = {60, 62, 64, 65, 67, 69, 71, 72}; // one measure of the C major scale
    const std::vector<int> inE = {64, 66, 68, 69, 71, 73, 75, 76}; // and of E major: four sharps
    const std::vector<int> inB = {71, 73, 75, 76, 78, 80, 82, 83}; // and of B major: five sharps
    const auto measures = [](const std::vector<std::pair<const std::vector<int>*, int>>& sections) {
        std::vector<int> pitches;
        for (const auto& [scale, count] : sections)
            for (int m = 0; m < count; ++m)
                pitches.insert(pitches.end(), scale->begin(), scale->end());
        return pitches;
    };
    const char* const fourFour = "00 FF 58 04 04 02 18 08 ; 4/4, no key signature\n00 FF 2F 00";
    struct Case {
        const char* what;
        std::vector<int> pitches;
        std::vector<std::pair<int, int>> keys;
        const char* firstMeasure = "c1/8 d1/8 e1/8 f1/8 g1/8 a1/8 b1/8 c2/8 |";
    };
    for (const Case& c : std::vector<Case>{
             {"a section", measures({{&inC, 64}, {&inE, 64}}), {{0, 0}, {64, 4}}},
             {"a passage", measures({{&inC, 8}, {&inE, 4}, {&inC, 8}}), {{0, 0}}},
             // Each section long enough for its own signature; the one in C is spelled in C (no B sharps).
             {"a section after C", measures({{&inC, 48}, {&inB, 48}}), {{0, 0}, {48, 5}}},
         }) {
        std::string error;
        std::vector<std::string> remarks;
        const auto text = convertMidi(midiFile({fourFour, eighths(c.pitches)}), Settings{}, error, remarks);
        ASSERT_TRUE(text.has_value()) << error;
        EXPECT_EQ(keysWritten(*text), c.keys) << c.what << "\n" << *text;
        EXPECT_NE(text->find(std::string("autoBarlines=\"off\"> ") + c.firstMeasure), std::string::npos)
            << c.what << "\n"
            << *text;
    }
}

// Without tempo events the music counts as 120 quarter notes a minute: a tune in measures of four
// quarter notes is written 4/4, at 160 or more 2/2.
TEST(Conversion, TakesTheTempoOfAFileWithoutTempoEventsAs120) {
    std::string tune;
    for (int measure = 0; measure < 12; ++measure)
        tune += "00 90 48 50\n87 40 80 48 40\n00 90 47 50\n83 60 80 47 40\n00 90 45 50\n83 60 80 45 40\n";
    tune += "00 FF 2F 00";
    struct Case {
        const char* conductor;
        const char* meter;
    };
    for (const Case& c :
         {Case{"00 FF 2F 00 ; no tempo", "\\meter<\"4/4\""},
          Case{"00 FF 51 03 05 16 15 ; 180 quarter notes a minute\n00 FF 2F 00", "\\meter<\"2/2\""}}) {
        std::string error;
        std::vector<std::string> remarks;
        const auto text = convertMidi(midiFile({c.conductor, tune}), Settings{}, error, remarks);
        ASSERT_TRUE(text.has_value()) << error;
        EXPECT_NE(text->find(c.meter), std::string::npos) << c.conductor << "\n" << *text;
    }
}

TEST(Conversion, SaysSoWhenThereAreNoNotes) {
    std::string error;
    std::vector<std::string> remarks;
    // A file without notes is a success with a remark, not an error, so the library still writes
    // the empty score and returns 1. The text itself is checked by the golden case noNotes.
    EXPECT_TRUE(convertMidi(midiFile({commonTime}), Settings{}, error, remarks).has_value());
    // Comparing the whole vector also makes sure that no other remark is given.
    EXPECT_EQ(remarks, std::vector<std::string>{"the file has no notes to write; the score is empty"});
}

} // namespace
} // namespace plim
