/*
 * Plays the plug-in's side of the host interface: a lambda passed to runExport calls the host
 * functions, and the test then compares the outcome, the copied data and the text in the message
 * stream. The host functions take no session argument but answer from the session whose export is
 * running, so the calls belong inside the lambda. A call that breaks the interface turns the
 * outcome into pluginFault and writes one line. The last test sends notes in a wide range of keys
 * through the host's records and back to key numbers.
 */
#include "HostSession.h"
#include "HostPitch.h"
#include "StoreOf.h"
#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

namespace kelvane::host {
namespace {

// Passed as the last argument of the Host functions, which treat another value as a fault of the
// caller.
constexpr std::uint32_t version = FINALE_INTERFACE_VERSION;

// The host functions as a plug-in reaches them, with a session that answers from a small score.
class HostSessionTest : public ::testing::Test {
protected:
    // Runs one export on the shared session. The name given here is the one that appears in the
    // title of the document window.
    ExportOutcome run(const HostSession::Invoke& invoke) {
        return session.runExport(request, store, "song.json", invoke);
    }

    // The streams are declared before the terminal and the session because members are constructed
    // in this order and both take references to them.
    std::istringstream input;
    std::ostringstream view;
    std::ostringstream messages;
    std::ostringstream terminalOut;
    Terminal terminal{input, terminalOut};
    HostSession session{view, messages, terminal};
    ExportRequest request;
    // Two measures and two staves, the second staff empty. The one note carries the syllable that
    // the lyric test reads, and the counts are the last staff and last measure of the region.
    RecordStore store = storeOf(R"({"measures": [{"meter": "4/4"}, {"meter": "3/4"}],
        "staves": [{"layers": [[[{"notes": ["c1"], "duration": "1/4", "lyric": "syllable"}]]]}, {"layers": []}]})");
};

TEST_F(HostSessionTest, HandsThePlugInTheWholeScoreAsItsRegion) {
    std::vector<unsigned char> region;
    // The bytes are copied out, so the checks below do not depend on the pointer outliving the
    // call.
    run([&region](HWND, const void* bytes) {
        const auto* begin = static_cast<const unsigned char*>(bytes);
        region.assign(begin, begin + FINALE_REGION_SIZE);
    });
    // Stops the test if the lambda never ran or copied too little, since the reads below index
    // into the vector.
    ASSERT_EQ(region.size(), static_cast<std::size_t>(FINALE_REGION_SIZE));
    EXPECT_EQ(readUint16(region.data(), FINALE_REGION_FRAME_ARGUMENT), 1);
    EXPECT_EQ(readUint16(region.data(), FINALE_REGION_FIRST_STAFF), 1);
    EXPECT_EQ(readUint16(region.data(), FINALE_REGION_FIRST_MEASURE), 1);
    EXPECT_EQ(readUint32(region.data(), FINALE_REGION_START_POSITION), 0u);
    EXPECT_EQ(readUint16(region.data(), FINALE_REGION_LAST_STAFF), 2);
    EXPECT_EQ(readUint16(region.data(), FINALE_REGION_LAST_MEASURE), 2);
    // The end position is the largest signed 32-bit number, not the length of the last measure.
    EXPECT_EQ(readUint32(region.data(), FINALE_REGION_END_POSITION), 0x7FFFFFFFu);
}

TEST_F(HostSessionTest, DocumentWindowIsTitledWithTheScoreFilesName) {
    std::string title;
    std::string cut;
    run([&](HWND owner, const void*) {
        char text[255];
        GetWindowTextA(owner, text, sizeof text);
        title = text;
        // A size of 8 leaves room for seven characters and the terminating zero, hence "Finale "
        // with its trailing space.
        GetWindowTextA(owner, text, 8);
        cut = text;
    });
    EXPECT_EQ(title, "Finale - [song.json]");
    EXPECT_EQ(cut, "Finale ");
}

TEST_F(HostSessionTest, ExportWithoutSaveDialogCountsAsCancelled) {
    // A plug-in that returns without asking for a file name has broken no rule, so nothing is
    // printed.
    EXPECT_EQ(run([](HWND, const void*) {}), ExportOutcome::cancelled);
    EXPECT_EQ(messages.str(), "");
}

TEST_F(HostSessionTest, FramesOnLoanAndGivenBack) {
    const ExportOutcome outcome = run([](HWND, const void*) {
        void* frame = HostLoadFrame(1, 1, 1, 0, 1, version);
        // The score has nothing for the 9 in the second argument, so the result is null. That is
        // an ordinary answer and no fault.
        void* none = HostLoadFrame(1, 9, 1, 0, 1, version);
        EXPECT_NE(frame, nullptr);
        EXPECT_EQ(none, nullptr);
        // Giving back null is accepted and does not disturb the count of frames on loan, so a
        // plug-in need not test the pointer first.
        HostReleaseFrame(none, version);
        HostReleaseFrame(frame, version);
    });
    EXPECT_EQ(outcome, ExportOutcome::cancelled);
    EXPECT_EQ(messages.str(), "");
}

// The message is compared whole, including its final newline, so a second fault line in the same
// run would fail the case.
struct FaultCase {
    const char* name;
    HostSession::Invoke plugIn;
    const char* message;
};

TEST_F(HostSessionTest, BreakingTheHostInterfaceIsAFaultOfThePlugIn) {
    const FaultCase cases[] = {
        {"frame kept", [](HWND, const void*) { HostLoadFrame(1, 1, 1, 0, 1, version); },
         "kelvane-host: plug-in fault: 1 frame(s) from HostLoadFrame were not given back with "
         "HostReleaseFrame\n"},
        {"frame given back twice",
         [](HWND, const void*) {
             // The first release ends the loan. The second passes the same pointer, which is no
             // longer on loan, and that is the fault.
             void* frame = HostLoadFrame(1, 1, 1, 0, 1, version);
             HostReleaseFrame(frame, version);
             HostReleaseFrame(frame, version);
         },
         "kelvane-host: plug-in fault: HostReleaseFrame was given a frame that is not on loan\n"},
        {"wrong version", [](HWND, const void*) { HostKeyOfMeasure(1, 1, 1, 0, 5); },
         "kelvane-host: plug-in fault: HostKeyOfMeasure was called with interface version 0x5\n"},
        {"wrong region field",
         [](HWND, const void*) { HostReleaseFrame(HostLoadFrame(0, 1, 1, 0, 1, version), version); },
         "kelvane-host: plug-in fault: HostLoadFrame was given 0 in place of the region's first field 1\n"},
        {"unknown dialog", [](HWND owner, const void*) { HostRunDialog(102, nullptr, owner, 1, 0, version); },
         "kelvane-host: plug-in fault: HostRunDialog was asked for dialog 102 without a callback\n"},
        {"note outside the entries",
         [](HWND, const void*) {
             // The buffer has the full size of a note but belongs to the caller. The host judges
             // the address, not the content, so it must lie inside entries the host handed out.
             const unsigned char note[FINALE_NOTE_SIZE] = {};
             HostNotePitch(note, 0, version);
         },
         "kelvane-host: plug-in fault: HostNotePitch was given a pointer that is not a note of a host "
         "entry\n"},
        {"window that is none",
         [](HWND, const void*) {
             // The address of a local buffer serves as a handle that is not null and yet was never
             // given out by the host.
             char text[10];
             GetWindowTextA(reinterpret_cast<HWND>(&text), text, sizeof text);
         },
         "kelvane-host: plug-in fault: GetWindowTextA was given a handle that is not a window\n"},
        {"dialog item of a document window",
         [](HWND owner, const void*) { CheckDlgButton(owner, 1005, BST_CHECKED); },
         "kelvane-host: plug-in fault: CheckDlgButton was given a control the dialog does not have: 1005\n"},
        {"save dialog block of another size",
         [](HWND, const void*) {
             char path[256] = "x.gmn";
             OPENFILENAMEA parameters = {};
             // Path and buffer size are in order, so the size 12 alone causes the fault.
             parameters.lStructSize = 12;
             parameters.lpstrFile = path;
             parameters.nMaxFile = sizeof path;
             GetSaveFileNameA(&parameters);
         },
         "kelvane-host: plug-in fault: GetSaveFileNameA was given a parameter block of size 12 or without a "
         "file "
         "buffer\n"},
    };
    // All cases share one session, so a run must leave nothing behind: the frame kept by the first
    // case may not be reported again in the second.
    for (const FaultCase& fault : cases) {
        // The stream collects the text of all runs and has to be emptied before the next
        // comparison.
        messages.str("");
        EXPECT_EQ(run(fault.plugIn), ExportOutcome::pluginFault) << fault.name;
        EXPECT_EQ(messages.str(), fault.message) << fault.name;
    }
    // Faults during an export are reported through its outcome and do not set this flag.
    EXPECT_FALSE(session.faultedOutsideExports());
}

TEST_F(HostSessionTest, CallsOutsideAnExportAreFaults) {
    // The session exists but runExport has not been called. The function still returns, with null,
    // and because there is no outcome to carry the fault the session remembers it in a flag.
    EXPECT_EQ(HostLoadFrame(1, 1, 1, 0, 1, version), nullptr);
    EXPECT_TRUE(session.faultedOutsideExports());
    EXPECT_EQ(messages.str(), "kelvane-host: plug-in fault: HostLoadFrame was called while no export runs\n");
}

TEST_F(HostSessionTest, LoadTextCopiesTheSyllableIntoTheBuffer) {
    std::string whole;
    std::string cut;
    // Starts non-empty, so that the empty result below proves the lambda assigned it.
    std::string unknown = "x";
    run([&](HWND, const void*) {
        char text[FINALE_LYRIC_TEXT_CAPACITY];
        std::int32_t zero = 0;
        HostLoadText(FINALE_TAG_LYRIC_FIRST, 1, 1, text, sizeof text, &zero, 0, 0, 0, version);
        whole = text;
        // A capacity of 5 holds four letters and the terminating zero, so "syllable" is cut to
        // "syll".
        HostLoadText(FINALE_TAG_LYRIC_FIRST, 1, 1, text, 5, &zero, 0, 0, 0, version);
        cut = text;
        // The note has no second lyric. The buffer still holds "syll" at this point, so the empty
        // result shows that the host clears it and does not leave the old text.
        HostLoadText(FINALE_TAG_LYRIC_SECOND, 1, 1, text, sizeof text, &zero, 0, 0, 0, version);
        unknown = text;
    });
    EXPECT_EQ(whole, "syllable");
    EXPECT_EQ(cut, "syll");
    EXPECT_EQ(unknown, "");
}

TEST_F(HostSessionTest, ErrorBoxMeansTheExportDidNotRunAndIsOneLineNamingTheScore) {
    request.scorePath = "song.json";
    const ExportOutcome outcome = run([](HWND owner, const void*) {
        // Even with errno at ENOSPC the outcome is badInput, and the printed line holds just the
        // text of the box.
        errno = ENOSPC;
        // The line break inside the text is printed as a single space, which keeps the report on
        // one line.
        MessageBoxA(owner, "Couldn't open\r\nfile for writing.", "Error", 0x10);
        // The expected output has no trace of this box: the first error is the one reported.
        MessageBoxA(owner, "a second one", "Error", 0x10);
    });
    EXPECT_EQ(outcome, ExportOutcome::badInput);
    EXPECT_EQ(messages.str(),
              "kelvane-host: song.json: error box \"Error\": Couldn't open file for writing.\n");
}

TEST_F(HostSessionTest, MessageLinesEndedByCrLfArePrintedOneByOne) {
    // The closing CR LF ends the second line and does not start an empty third one.
    run([](HWND owner, const void*) { MessageBoxA(owner, "one\r\ntwo\r\n", "About", 0x40); });
    EXPECT_EQ(messages.str(), "kelvane-host: message box \"About\":\n  one\n  two\n");
}

// Every key and a spread of pitches: what the host lays out, HostNotePitch gives back in the key
// that HostKeyOfMeasure reports for the measure.
TEST(HostNotePitch, GivesBackTheSoundingPitchInEveryKey) {
    // Fifty keys, one measure for each. The loop in the lambda below counts to 50 and has to
    // follow a change of this list.
    const char* keys[] = {"C", "G",  "D",  "A",  "E",  "B",  "F#", "C#", "G#",  "D#",  "A#",  "E#",  "B#",
                          "F", "B&", "E&", "A&", "D&", "G&", "C&", "F&", "B&&", "E&&", "A&&", "D&&", "a",
                          "e", "b",  "f#", "c#", "g#", "d#", "a#", "e#", "b#",  "f##", "c##", "g##", "d",
                          "g", "c",  "f",  "b&", "e&", "a&", "d&", "g&", "c&",  "f&",  "b&&"};
    const char* accidentals[] = {"&&", "&", "", "#", "##"};
    // Semitones of the steps c to b above their c, used to work out the expected key numbers
    // without the host's own functions.
    const int naturals[] = {0, 2, 4, 5, 7, 9, 11};
    std::string measures;
    std::string layer;
    std::vector<int> expected;
    for (const char* key : keys) {
        measures += std::string(measures.empty() ? "" : ",") + R"({"meter": "4/4", "key": ")" + key + "\"}";
        std::string entries;
        // One entry per letter and octave, its notes the five spellings of that letter.
        for (int octave = -1; octave <= 3; octave += 2) {
            for (int step = 0; step < 7; ++step) {
                std::string notes;
                for (int raise = -2; raise <= 2; ++raise) {
                    notes += std::string(notes.empty() ? "" : ",") + "\"" + "cdefgab"[step] +
                             accidentals[raise + 2] + std::to_string(octave) + "\"";
                    // For b#3 this gives 60 + 12 * 2 + 11 + 1 = 96. The numbers are pushed in the
                    // order of measure, entry and note, the same order in which the lambda reads
                    // them back.
                    expected.push_back(60 + 12 * (octave - 1) + naturals[step] + raise);
                }
                // A 64th note keeps the 21 entries of a measure well within 4/4.
                entries += std::string(entries.empty() ? "" : ",") + R"({"notes": [)" + notes +
                           R"(], "duration": "1/64"})";
            }
        }
        layer += std::string(layer.empty() ? "" : ",") + "[" + entries + "]";
    }
    const RecordStore store =
        storeOf(R"({"measures": [)" + measures + R"(], "staves": [{"layers": [[)" + layer + "]]}]}");
    std::istringstream input;
    std::ostringstream output;
    Terminal terminal{input, output};
    // View and messages share one stream, so the check for empty output covers both.
    HostSession session(output, output, terminal);
    std::vector<int> pitches;
    session.runExport(ExportRequest(), store, "keys.json", [&pitches](HWND, const void*) {
        for (std::int16_t measure = 1; measure <= 50; ++measure) {
            // The key is asked from the host and not taken from the list, because note records are
            // decoded relative to the key; a wrong key here would shift the pitches.
            const std::int16_t key =
                HostKeyOfMeasure(measure, HostStaffContext(1, 0, version), 1, 0, version);
            void* frame = HostLoadFrame(1, 1, measure, 0, 1, version);
            const auto* bytes = static_cast<const unsigned char*>(frame);
            // The frame stores the address of its entries in 32 bits, so it is widened before the
            // cast. This requires the entries to lie at an address that fits in 32 bits.
            const auto* entries = reinterpret_cast<const unsigned char*>(
                static_cast<std::uintptr_t>(readUint32(bytes, FINALE_FRAME_ENTRIES)));
            // The count is a signed 16-bit field read through an unsigned reader. The cast
            // restores the sign, so a negative count would end the loop at once.
            for (int entry = 0; entry < static_cast<std::int16_t>(readUint16(bytes, FINALE_FRAME_COUNT));
                 ++entry) {
                const unsigned char* record = entries + entry * FINALE_ENTRY_SIZE;
                for (int note = 0; note < readUint16(record, FINALE_ENTRY_NUM_NOTES); ++note) {
                    // Notes lie inside the entry record, one after another from
                    // FINALE_ENTRY_NOTES. The pointer must lead into the host's own memory and not
                    // to a copy, or HostNotePitch reports a fault.
                    pitches.push_back(
                        HostNotePitch(record + FINALE_ENTRY_NOTES + note * FINALE_NOTE_SIZE, key, version));
                }
            }
            // Given back within the loop, after the last use of its entries; a frame still on loan
            // at the end of the export would be a fault.
            HostReleaseFrame(frame, version);
        }
    });
    EXPECT_EQ(output.str(), "");
    // Three octaves, seven letters and five spellings make 105 notes a measure, 5250 in all.
    // Checking the size first tells lost notes from wrong pitches.
    ASSERT_EQ(pitches.size(), expected.size());
    EXPECT_EQ(pitches, expected);
}

} // namespace
} // namespace kelvane::host
