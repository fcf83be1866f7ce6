#include "MidiFileReader.h"
#include "MidiBytes.h"

#include "testsupport/SharedData.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

using test::Bytes;
using test::midiFile;
using testsupport::annotatedBytes;

const std::string corruptDir = testsupport::sharedData("midi/corrupt/");

struct ExpectedEvent {
    // Ticks from the start of the track, not the delta stored in the file: deltas 0, 16, 16 and 16
    // give 0, 16, 32 and 48.
    std::int64_t tick;
    MidiEventKind kind;
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
    std::uint8_t metaType;
    // The bytes after the length field; for the SysEx event tested below they include the closing
    // F7.
    Bytes payload;
};

void expectEvents(const MidiTrack& track, const std::vector<ExpectedEvent>& expected) {
    // ASSERT leaves only this helper, so a wrong count keeps the loop from indexing past either
    // list while the calling test still goes on.
    ASSERT_EQ(track.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const MidiEvent& got = track.events[i];
        EXPECT_EQ(got.tick, expected[i].tick);
        EXPECT_EQ(got.kind, expected[i].kind);
        EXPECT_EQ(got.status, expected[i].status);
        EXPECT_EQ(got.data1, expected[i].data1);
        EXPECT_EQ(got.data2, expected[i].data2);
        EXPECT_EQ(got.metaType, expected[i].metaType);
        EXPECT_EQ(got.payload, expected[i].payload);
    }
}

constexpr auto metaEvent = MidiEventKind::meta;
constexpr auto channelEvent = MidiEventKind::channel;
constexpr auto sysExEvent = MidiEventKind::sysEx;

// The reference file: format 1, 480 ticks per quarter, tempo 100 then 120, 3/4, two flats, a B-flat major
// chord written with running status, then C, D and E-flat.
TEST(MidiFileReader, ReadsEveryEventOfTheReferenceFileAtItsTick) {
    SKIP_WITHOUT_SHARED_DATA();
    MidiReadError error;
    const auto file = readMidiFile(testsupport::readBytes(corruptDir + "00_valid.mid"), error);
    ASSERT_TRUE(file.has_value()) << error.message;
    EXPECT_EQ(file->format, 1);
    EXPECT_EQ(file->ticksPerQuarter, 480);
    ASSERT_EQ(file->tracks.size(), 2u);
    expectEvents(file->tracks[0], {
                                      {0, metaEvent, 0xFF, 0, 0, 0x51, {0x09, 0x27, 0xC0}},
                                      {0, metaEvent, 0xFF, 0, 0, 0x58, {0x03, 0x02, 0x18, 0x08}},
                                      {0, metaEvent, 0xFF, 0, 0, 0x59, {0xFE, 0x00}},
                                      {2880, metaEvent, 0xFF, 0, 0, 0x51, {0x07, 0xA1, 0x20}},
                                      {2880, metaEvent, 0xFF, 0, 0, 0x2F, {}},
                                  });
    EXPECT_EQ(file->tracks[0].endTick, 2880);
    expectEvents(file->tracks[1], {
                                      {0, metaEvent, 0xFF, 0, 0, 0x03, {'P', 'i', 'a', 'n', 'o'}},
                                      {0, channelEvent, 0x90, 0x46, 0x50, 0, {}},
                                      {0, channelEvent, 0x90, 0x4A, 0x50, 0, {}},
                                      {0, channelEvent, 0x90, 0x4D, 0x50, 0, {}},
                                      {480, channelEvent, 0x90, 0x46, 0x00, 0, {}},
                                      {480, channelEvent, 0x90, 0x4A, 0x00, 0, {}},
                                      {480, channelEvent, 0x90, 0x4D, 0x00, 0, {}},
                                      {480, channelEvent, 0x90, 0x48, 0x60, 0, {}},
                                      {720, channelEvent, 0x80, 0x48, 0x40, 0, {}},
                                      {720, channelEvent, 0x90, 0x4A, 0x60, 0, {}},
                                      {960, channelEvent, 0x80, 0x4A, 0x40, 0, {}},
                                      {960, channelEvent, 0x90, 0x4B, 0x60, 0, {}},
                                      {1920, channelEvent, 0x80, 0x4B, 0x40, 0, {}},
                                      {1920, metaEvent, 0xFF, 0, 0, 0x2F, {}},
                                  });
    EXPECT_EQ(file->tracks[1].endTick, 1920);
}

struct BrokenFile {
    const char* name;
    const char* message; // part of the expected message
    // Position in the file that the error must report. 12 is the division field, after 4 bytes of
    // tag, 4 of length, 2 of format and 2 of track count.
    std::size_t offset;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// BrokenFile; without it a failing parameter is shown as raw bytes.
void PrintTo(const BrokenFile& file, std::ostream* out) {
    *out << file.name;
}

class BrokenFiles : public testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFiles, AreRefusedWithAClearMessage) {
    SKIP_WITHOUT_SHARED_DATA();
    MidiReadError error;
    const auto file = readMidiFile(testsupport::readBytes(corruptDir + GetParam().name), error);
    EXPECT_FALSE(file.has_value());
    EXPECT_NE(error.message.find(GetParam().message), std::string::npos) << error.message;
    EXPECT_EQ(error.offset, GetParam().offset);
}

// Some lengths lie close to the limit of 32 bits. In case 11, position 8 plus 4294967295 would
// wrap to 7 and seem to fit, so the case catches a bounds check done that way.
INSTANTIATE_TEST_SUITE_P(
    SharedCorpus, BrokenFiles,
    testing::Values(
        BrokenFile{"01_truncated_mid_track.mid", "chunk length 60 runs past the end of the file", 59},
        BrokenFile{"02_truncated_header.mid", "header length 6 does not fit the file", 4},
        BrokenFile{"03_huge_chunk_len.mid", "chunk length 2147483632 runs past the end of the file", 59},
        BrokenFile{"04_bad_vlq_and_meta_len.mid", "variable-length number longer than four bytes", 26},
        BrokenFile{"05_no_running_status.mid", "data byte 0x3C where a status byte is needed", 24},
        BrokenFile{"06_ntracks_mismatch_div0.mid", "time division of 0 ticks", 12},
        BrokenFile{"07_short_meta_payloads.mid", "time signature event with 0 data bytes instead of 4", 26},
        BrokenFile{"08_sysex_overrun.mid", "system exclusive event of 268435343 bytes runs past the end", 28},
        BrokenFile{"09_empty.mid", "the file is empty", 0},
        BrokenFile{"10_not_midi.mid", "not a Standard MIDI File", 0},
        BrokenFile{"11_header_len_huge.mid", "header length 4294967295 does not fit", 4},
        BrokenFile{"12_cut_channel_msg.mid", "the data ends inside a channel message", 25},
        BrokenFile{"13_smpte_zero.mid", "SMPTE time division", 12}),
    [](const testing::TestParamInfo<BrokenFile>& param) {
        // Test names must be unique and cannot contain the dot of the file name, so
        // 01_truncated_mid_track.mid becomes 01. A new file needs an unused two-character prefix.
        return std::string(param.param.name).substr(0, 2);
    });

struct HandMade {
    const char* what;
    Bytes bytes;
    const char* message; // empty: the file is read
};

void PrintTo(const HandMade& file, std::ostream* out) {
    *out << file.what;
}

class HandMadeFiles : public testing::TestWithParam<HandMade> {};

TEST_P(HandMadeFiles, AreReadOrRefused) {
    MidiReadError error;
    const auto file = readMidiFile(GetParam().bytes, error);
    // Accepted cases need their own branch: an empty search text is found at position 0 of every
    // string, so the find below could not fail.
    if (std::string(GetParam().message).empty()) {
        EXPECT_TRUE(file.has_value()) << error.message;
    } else {
        EXPECT_FALSE(file.has_value());
        EXPECT_NE(error.message.find(GetParam().message), std::string::npos) << error.message;
    }
}

// Takes a finished header so that its track count can disagree with the tracks that follow;
// midiFile counts them itself. header(1, 2, 96) with one track ends after 1 of 2.
Bytes withTracks(const Bytes& head, const std::vector<std::string>& tracks) {
    Bytes out = head;
    for (const std::string& events : tracks) {
        const Bytes chunk = test::track(annotatedBytes(events));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The XFIH chunk must be stepped over by its own length of 2 and not count as the one declared
// track. In the running status cases the last event is delta 0x60 and then 3C, which would repeat
// 0x90 had the meta or SysEx event not ended it. A time signature byte of 07 means a denominator
// of 128. The descriptions contain spaces, so tests are named by index, and inserting a case
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, HandMadeFiles,
    testing::Values(
        HandMade{"sysex and escape events are skipped",
                 midiFile({"00 F0 03 43 12 F7 ; sysex\n00 F7 02 F3 01 ; escape\n00 FF 2F 00"}), ""},
        HandMade{"unknown meta events are skipped",
                 midiFile({"00 FF 7F 03 00 00 41 ; sequencer specific\n00 FF 2F 00"}), ""},
        HandMade{"a track may lack its end-of-track event", midiFile({"00 90 3C 40 60 80 3C 40"}), ""},
        HandMade{"bytes after the end-of-track event are ignored", midiFile({"00 FF 2F 00 12 34"}), ""},
        HandMade{"chunks of unknown type are skipped",
                 concat(concat(test::header(0, 1, 96),
                               annotatedBytes("58 46 49 48 00 00 00 02 AA BB ; XFIH chunk")),
                        test::track(annotatedBytes("00 FF 2F 00"))),
                 ""},
        HandMade{"a longest variable-length delta time", midiFile({"FF FF FF 7F FF 2F 00"}), ""},
        HandMade{"running status ends at a meta event",
                 midiFile({"00 90 3C 40\n00 FF 01 01 41 ; text\n60 3C 00 ; delta 96, then a data byte"}),
                 "data byte 0x3C where a status byte is needed"},
        HandMade{"running status ends at a sysex event", midiFile({"00 90 3C 40\n00 F0 01 F7\n60 3C 00"}),
                 "data byte 0x3C"},
        HandMade{"a status byte inside a channel message", midiFile({"00 90 3C 90 40"}),
                 "status byte 0x90 inside a channel message"},
        HandMade{"system common bytes are not events", midiFile({"00 F4 00 FF 2F 00"}),
                 "status byte 0xF4 is not allowed"},
        HandMade{"a meta event longer than its chunk", midiFile({"00 FF 01 05 41 42"}),
                 "meta event of 5 bytes runs past the end of its chunk"},
        HandMade{"a tempo of zero", midiFile({"00 FF 51 03 00 00 00"}), "tempo event of zero microseconds"},
        HandMade{"a key signature of eight sharps", midiFile({"00 FF 59 02 08 00"}),
                 "key signature with 8 sharps"},
        HandMade{"a time signature over 2^7", midiFile({"00 FF 58 04 03 07 18 08"}), "cannot be notated"},
        HandMade{"format 2", midiFile({"00 FF 2F 00"}, 2),
                 "format 2 (independent patterns) is not supported"},
        HandMade{"format 0 with two tracks", midiFile({"00 FF 2F 00", "00 FF 2F 00"}, 0),
                 "a format 0 file must have one track"},
        HandMade{"fewer tracks than declared", withTracks(test::header(1, 2, 96), {"00 FF 2F 00"}),
                 "the file ends after 1 of 2 tracks"},
        HandMade{"no tracks", test::header(1, 0, 96), "the file declares no tracks"},
        HandMade{"a header chunk shorter than six bytes",
                 annotatedBytes("4D 54 68 64 00 00 00 04 00 01 00 01"), "header length 4 does not fit"},
        HandMade{"a chunk header cut short", concat(test::header(0, 1, 96), annotatedBytes("4D 54 72")),
                 "the file ends inside a chunk header"}),
    [](const testing::TestParamInfo<HandMade>& param) { return "case" + std::to_string(param.index); });

TEST(MidiFileReader, ReadsTheLongestDeltaTimeExactly) {
    MidiReadError error;
    const auto file = readMidiFile(midiFile({"FF FF FF 7F FF 2F 00"}), error);
    ASSERT_TRUE(file.has_value());
    // Each byte gives seven bits, and its top bit says whether another follows: FF FF FF 7F is 28
    // set bits, the most a four-byte number can hold.
    EXPECT_EQ(file->tracks[0].endTick, 0x0FFFFFFF);
}

TEST(MidiFileReader, KeepsSysExPayloadsAndSeparatesChannels) {
    MidiReadError error;
    const auto file = readMidiFile(midiFile({"00 F0 03 43 12 F7\n10 C5 07 ; program change, one data byte\n"
                                             "10 D5 40 ; channel pressure\n10 E5 00 40 ; pitch bend"}),
                                   error);
    ASSERT_TRUE(file.has_value()) << error.message;
    expectEvents(file->tracks[0], {
                                      {0, sysExEvent, 0xF0, 0, 0, 0, {0x43, 0x12, 0xF7}},
                                      {16, channelEvent, 0xC5, 0x07, 0, 0, {}},
                                      {32, channelEvent, 0xD5, 0x40, 0, 0, {}},
                                      {48, channelEvent, 0xE5, 0x00, 0x40, 0, {}},
                                  });
    EXPECT_EQ(file->tracks[0].events[1].channel(), 5);
}

// Every way of cutting the reference file short, and every byte of it replaced by a few telling values,
// yields either a file or a message: never a crash or a read past the data (the sanitizer build checks).
TEST(MidiFileReader, SurvivesEveryTruncationAndByteChangeOfTheReferenceFile) {
    SKIP_WITHOUT_SHARED_DATA();
    const Bytes valid = testsupport::readBytes(corruptDir + "00_valid.mid");
    for (std::size_t length = 0; length < valid.size(); ++length) {
        MidiReadError error;
        const auto file =
            readMidiFile(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length)), error);
        EXPECT_FALSE(file.has_value()) << "cut at " << length;
        EXPECT_FALSE(error.message.empty());
        EXPECT_LE(error.offset, length);
    }
    for (std::size_t at = 0; at < valid.size(); ++at) {
        for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xF0, 0xFF}) {
            Bytes changed = valid;
            changed[at] = value;
            MidiReadError error;
            const auto file = readMidiFile(changed, error);
            EXPECT_TRUE(file.has_value() || !error.message.empty()) << "byte " << at;
        }
    }
}

} // namespace
} // namespace plim
