/*
 * Feeds MusicXML text to the reader and checks the Score, the warnings or the error that comes
 * back. The texts are nested from helpers: note() goes into firstMeasure(), and that into
 * partOf(). Well-formed texts pass through read(), which also hands out the warnings, while
 * refused ones are compared with the full error text, including line and element path. The last
 * tests write zip files to disk and go through readScore, where a container entry names the score
 * file inside.
 */
#include "MusicXmlReader.h"
#include "ScoreInput.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::host {
namespace {

// A score-partwise document of one part whose measures are given.
std::string partOf(const std::string& measures) {
    return R"(<?xml version="1.0"?>
<score-partwise version="4.0"><part-list><score-part id="P1"/></part-list>
<part id="P1">)" +
           measures + "</part></score-partwise>";
}

// The first measure opens with divisions 2 (a quarter is 2), 4/4 and C major.
std::string firstMeasure(const std::string& content) {
    // A duration of 8 fills this measure. Divisions, key and meter stay in force for later
    // measures until one of them sets its own.
    return R"(<measure number="1"><attributes><divisions>2</divisions><key><fifths>0</fifths></key>)"
           R"(<time><beats>4</beats><beat-type>4</beat-type></time></attributes>)" +
           content + "</measure>";
}

// Takes a pitch such as "C4": the first character is the step and the rest the octave, without an
// alteration. The elements in more follow the duration, even <chord/>, which the MusicXML schema
// places before the pitch, so the reader must find it by name.
std::string note(const std::string& pitch, int duration, const std::string& more = "") {
    const std::string step(1, pitch[0]);
    return "<note><pitch><step>" + step + "</step><octave>" + pitch.substr(1) +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}

// Uses EXPECT because the ASSERT macros of gtest need a function returning void. When parsing
// fails the error is shown and an empty score returned.
Score read(const std::string& text, std::vector<std::string>* warnings = nullptr) {
    ScoreFileResult result = parseMusicXml(text, "t.musicxml");
    EXPECT_TRUE(result.score) << result.error;
    if (warnings) {
        *warnings = result.warnings;
    }
    return result.score ? std::move(*result.score) : Score();
}

// Compares the stored parts and not the value, so the reader must deliver reduced fractions: 6/8
// would not count as 3/4.
bool same(const Fraction& a, std::int64_t numerator, std::int64_t denominator) {
    return a.numerator == numerator && a.denominator == denominator;
}

TEST(MusicXmlReader, VoicesOfAStaffBecomeItsLayersInTheOrderOfTheirNumbers) {
    std::string voices;
    // The numbers come out of order on purpose. Sorted they are 2, 4, 6, 7 and 9; the first four
    // become layers and 9 is named in the warning.
    for (int voice : {6, 2, 9, 4, 7}) {
        // The note fills the measure and the backup returns to its start, so all voices sound
        // together from the beginning.
        voices += note("C4", 8, "<voice>" + std::to_string(voice) + "</voice>") +
                  "<backup><duration>8</duration></backup>";
    }
    std::vector<std::string> warnings;
    const Score score = read(partOf(firstMeasure(voices)), &warnings);
    ASSERT_EQ(score.staves.size(), 1u);
    // A layer holds measures and a measure holds entries, so one measure with one entry is
    // expected in all four layers.
    for (const Layer& layer : score.staves[0].layers) {
        ASSERT_EQ(layer.size(), 1u);
        EXPECT_EQ(layer[0].size(), 1u);
    }
    EXPECT_EQ(warnings,
              std::vector<std::string>{"t.musicxml: warning: part \"P1\", staff 1 has more than four "
                                       "voices; the host keeps four, voices 9 are left out"});
}

TEST(MusicXmlReader, BackupForwardAndChangingDivisionsPlaceTheEntries) {
    // The divisions change from 2 to 6 in this measure. The first voice takes 18, three quarters;
    // the backup returns to 0, the forward moves to 6, one quarter, and the second voice starts
    // there.
    const std::string measure2 =
        R"(<measure number="2"><attributes><divisions>6</divisions></attributes>)" +
        note("E4", 18, "<voice>1</voice><type>half</type><dot/>") +
        "<backup><duration>18</duration></backup><forward><duration>6</duration></forward>" +
        note("G4", 12, "<voice>2</voice><type>half</type>") +
        note("A4", 12, "<chord/><voice>2</voice><type>half</type>") + "</measure>";
    const Score score = read(partOf(firstMeasure(note("C4", 8, "<type>whole</type>")) + measure2));
    ASSERT_EQ(score.measures.size(), 2u);
    // The indexes are staff, layer and measure, so this is the second measure of the first voice.
    const std::vector<Entry>& first = score.staves[0].layers[0][1];
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(same(first[0].played, 3, 4)) << "18 of 6 divisions to a quarter";
    // A half note with one dot is 1/2 + 1/4 = 3/4, here equal to the played length.
    EXPECT_TRUE(same(first[0].duration, 3, 4)) << "the notated duration comes from the type and dots";
    const std::vector<Entry>& second = score.staves[0].layers[1][1];
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(same(second[0].start, 1, 4));
    EXPECT_EQ(second[0].notes.size(), 2u) << "the chord note joins the note before";
}

TEST(MusicXmlReader, AChordNoteAtAMeasureStartIsANoteOfItsOwn) {
    // The measure has no earlier note for the chord mark to refer to. E4 must neither join the C4
    // of the measure before nor get lost.
    const std::string second = R"(<measure number="2">)" + note("E4", 8, "<chord/>") + "</measure>";
    const Score score = read(partOf(firstMeasure(note("C4", 8)) + second));
    ASSERT_EQ(score.staves[0].layers[0].size(), 2u);
    EXPECT_EQ(score.staves[0].layers[0][0][0].notes.size(), 1u);
    EXPECT_EQ(score.staves[0].layers[0][1].size(), 1u);
}

TEST(MusicXmlReader, TransposingPartsAreReadInConcertPitch) {
    // A B-flat clarinet: written D major and e1 sound C major and d1.
    const std::string text =
        partOf(R"(<measure number="1"><attributes><divisions>1</divisions><key><fifths>2</fifths></key>)"
               R"(<time><beats>1</beats><beat-type>4</beat-type></time>)"
               R"(<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>)" +
               note("E4", 1) + "</measure>");
    const Score score = read(text);
    // Two sharps are undone by moving down two semitones, which leaves the key code 0 of C major.
    EXPECT_EQ(score.measures[0].keyCode, 0);
    const Pitch pitch = score.staves[0].layers[0][0][0].notes[0].pitch;
    // Written e is step 2 above middle C, and the diatonic part of -1 makes it 1. E4 less two
    // semitones is a plain d, so no alteration remains.
    EXPECT_EQ(pitch.diatonic, 1);
    EXPECT_EQ(pitch.alteration, 0);
}

TEST(MusicXmlReader, ShortMeasuresGetTheMeterOfTheirLength) {
    // One division of two to a quarter is an eighth, so the upbeat gets the meter 1/8 although 6/8
    // is written.
    const std::string upbeat = R"(<measure number="0" implicit="yes"><attributes><divisions>2</divisions>)"
                               R"(<time><beats>6</beats><beat-type>8</beat-type></time></attributes>)" +
                               note("C4", 1) + "</measure>";
    // This measure states no meter. Its six eighths fill the 6/8 from the upbeat's attributes,
    // which must have survived the shortened measure.
    const std::string full = R"(<measure number="1">)" + note("C4", 6) + "</measure>";
    const Score score = read(partOf(upbeat + full));
    ASSERT_EQ(score.measures.size(), 2u);
    EXPECT_EQ(std::make_pair(score.measures[0].beats, score.measures[0].beatUnit), std::make_pair(1, 8));
    EXPECT_EQ(std::make_pair(score.measures[1].beats, score.measures[1].beatUnit), std::make_pair(6, 8));
}

TEST(MusicXmlReader, WithoutAMeterMeasuresTakeTheLengthOfTheirContent) {
    // Some programs write a meter they could not read as 0 beats.
    const std::string first = R"(<measure number="1"><attributes><divisions>2</divisions>)"
                              R"(<time><beats>0</beats><beat-type>1</beat-type></time></attributes>)" +
                              note("C4", 6) + "</measure>";
    // With 2 divisions to a quarter, a length of 6 is three quarters and gives 3/4, while 3 is
    // three eighths and gives 3/8.
    const std::string second = R"(<measure number="2">)" + note("C4", 3) + "</measure>";
    std::vector<std::string> warnings;
    const Score score = read(partOf(first + second), &warnings);
    ASSERT_EQ(score.measures.size(), 2u);
    EXPECT_EQ(std::make_pair(score.measures[0].beats, score.measures[0].beatUnit), std::make_pair(3, 4));
    EXPECT_EQ(std::make_pair(score.measures[1].beats, score.measures[1].beatUnit), std::make_pair(3, 8));
    // The unusable meter is counted once, where it is written, and not again for the measure that
    // follows.
    EXPECT_EQ(warnings,
              std::vector<std::string>{"t.musicxml: left out what the plug-in cannot write (how many): "
                                       "time signatures of 0 beats 1"});
}

TEST(MusicXmlReader, WhatThePlugInCannotWriteIsCountedOnOneLine) {
    // A wedge or slur has a start and a stop but counts as one. Staccato and tenuto on the same
    // note count as two articulations.
    const std::string content =
        R"(<direction><direction-type><dynamics><p/></dynamics></direction-type></direction>)"
        R"(<direction><direction-type><wedge type="crescendo"/></direction-type></direction>)"
        R"(<direction><direction-type><wedge type="stop"/></direction-type></direction>)" +
        note("C4", 2,
             "<notations><articulations><staccato/><tenuto/></articulations><slur "
             "type=\"start\"/></notations>") +
        note("D4", 2, "<cue/>") + note("E4", 4, "<notations><slur type=\"stop\"/></notations>") +
        R"(<barline location="right"><repeat direction="backward"/></barline>)";
    std::vector<std::string> warnings;
    const Score score = read(partOf(firstMeasure(content)), &warnings);
    EXPECT_EQ(score.staves[0].layers[0][0].size(), 2u) << "the cue note is left out";
    // C4 fills the first quarter and the cue note the second, so E4 starts at 1/2.
    EXPECT_TRUE(same(score.staves[0].layers[0][0][1].start, 1, 2)) << "but keeps its time";
    // The kinds are listed in alphabetical order, whatever their order in the file.
    EXPECT_EQ(warnings,
              std::vector<std::string>{"t.musicxml: left out what the plug-in cannot write (how many): "
                                       "articulations 2, cue notes 1, dynamics 1, hairpins 1, repeat "
                                       "signs and endings 1, slurs 1"});
}

TEST(MusicXmlReader, PercussionStavesAreLeftOut) {
    // The first part has a percussion clef and an unpitched note, the second a normal note. One
    // staff must remain, and both the staff and the note of the first part are counted.
    const std::string text =
        R"(<?xml version="1.0"?><score-partwise><part id="D"><measure><attributes><divisions>1</divisions>)"
        R"(<time><beats>1</beats><beat-type>4</beat-type></time><clef><sign>percussion</sign></clef></attributes>)"
        R"(<note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched>)"
        R"(<duration>1</duration></note></measure></part>)"
        R"(<part id="P"><measure><attributes><divisions>1</divisions></attributes>)" +
        note("C4", 1) + "</measure></part></score-partwise>";
    std::vector<std::string> warnings;
    const Score score = read(text, &warnings);
    EXPECT_EQ(score.staves.size(), 1u);
    // The summary of what was left out is the last warning, so this check is not disturbed by
    // others before it.
    EXPECT_EQ(warnings.back(),
              "t.musicxml: left out what the plug-in cannot write (how many): percussion or tab "
              "staves 1, unpitched notes 1");
}

// The name becomes part of the gtest name, so it must be unique and made of letters and digits.
// The error is the complete text, starting with the file name given to the parser.
struct MalformedCase {
    const char* name;
    std::string text;
    std::string error;
};

std::string nameOf(const ::testing::TestParamInfo<MalformedCase>& info) {
    return info.param.name;
}

// Shown where gtest lists the cases: the name alone, so that the list stays the same from run to run.
void PrintTo(const MalformedCase& malformed, std::ostream* out) {
    *out << malformed.name;
}

class MalformedMusicXml : public ::testing::TestWithParam<MalformedCase> {};

// A refused file yields no score at all, not a partial one. The path in the error counts elements
// from 1 as XPath does.
TEST_P(MalformedMusicXml, IsRefusedWithThePlaceOfTheFault) {
    const ScoreFileResult result = parseMusicXml(GetParam().text, "t.musicxml");
    EXPECT_FALSE(result.score);
    EXPECT_EQ(result.error, GetParam().error);
}

// The first measure sets divisions and meter and the others are empty, so count is the total
// including the first.
std::string manyMeasures(int count) {
    std::string measures = firstMeasure("");
    for (int index = 1; index < count; ++index) {
        measures += "<measure/>";
    }
    return partOf(measures);
}

// Several cases sit just past a limit. With 2 divisions a forward of 8192 is 4096 quarters,
// exactly the permitted 1024 whole notes, and the note after it goes over. G sharp in octave 9 is
// 12 * 10 + 7 + 1 = 128, one above the highest key number. 32768 measures are one more than a
// signed 16-bit number can hold. Staff 2 is refused because the part declares no second staff.
INSTANTIATE_TEST_SUITE_P(
    MusicXmlReader, MalformedMusicXml,
    ::testing::Values(
        MalformedCase{"NotXml", "{\"measures\": []}",
                      "t.musicxml: not XML: line 1: No document element found"},
        MalformedCase{"Unclosed", "<score-partwise>\n<part>\n</score-partwise>",
                      "t.musicxml: not XML: line 3: Start-end tags mismatch"},
        MalformedCase{"OtherXml", "<html><body/></html>",
                      "t.musicxml: not MusicXML: the root element is <html>, expected <score-partwise>"},
        MalformedCase{"Timewise", "<score-timewise><measure/></score-timewise>",
                      "t.musicxml: a score-timewise MusicXML file; only score-partwise files are read"},
        MalformedCase{"NoPart", "<score-partwise/>",
                      "t.musicxml: line 1, /score-partwise: the score has no <part>"},
        MalformedCase{
            "ZeroDuration", partOf(firstMeasure(note("C4", 0))),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]/duration[1]: duration 0 "
            "lies outside 1 to 8192"},
        MalformedCase{
            "HugeDuration", partOf(firstMeasure("<forward><duration>1000000000000</duration></forward>")),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/forward[1]/duration[1]: duration "
            "1000000000000 lies outside 1 to 8192"},
        MalformedCase{
            "MeasureTooLong",
            partOf(firstMeasure("<forward><duration>8192</duration></forward>" + note("D4", 1))),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]: reaches more than 1024 "
            "whole notes into the measure"},
        MalformedCase{"NegativeDivisions",
                      partOf("<measure><attributes><divisions>-4</divisions></attributes></measure>"),
                      "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/attributes[1]/divisions[1]: "
                      "divisions -4 lies outside 1 to 16777216"},
        MalformedCase{
            "DurationBeforeDivisions", partOf("<measure>" + note("C4", 1) + "</measure>"),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]/duration[1]: a duration "
            "before any <divisions>"},
        MalformedCase{
            "VoiceThousand", partOf(firstMeasure(note("C4", 2, "<voice>1000</voice>"))),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]/voice[1]: voice 1000 lies "
            "outside 1 to 100"},
        MalformedCase{"StaffBeyondStaves", partOf(firstMeasure(note("C4", 2, "<staff>2</staff>"))),
                      "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]/staff[1]: staff 2 lies "
                      "outside 1 to 1"},
        MalformedCase{"TooManyMeasures", manyMeasures(32768),
                      "t.musicxml: line 3, /score-partwise/part[1]/measure[32768]: more than 32767 measures"},
        MalformedCase{"BackupPastTheStart", partOf(firstMeasure("<backup><duration>1</duration></backup>")),
                      "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/backup[1]: <backup> goes back "
                      "past the start of the measure"},
        MalformedCase{
            "BadStep", partOf(firstMeasure(note("H4", 2))),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]/pitch[1]/step[1]: unknown "
            "step \"H\", expected a letter A-G"},
        MalformedCase{
            "PitchOutOfRange",
            partOf(firstMeasure("<note><pitch><step>G</step><alter>1</alter><octave>9</octave>"
                                "</pitch><duration>2</duration></note>")),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]/pitch[1]: the pitch lies "
            "outside the key numbers 0 to 127"},
        MalformedCase{
            "MeterNotPowerOfTwo",
            partOf("<measure><attributes><time><beats>3</beats><beat-type>5</beat-type></time>"
                   "</attributes></measure>"),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/attributes[1]/time[1]/beat-type[1]: "
            "beat-type 5 is not a power of two"},
        MalformedCase{
            "UnknownType", partOf(firstMeasure(note("C4", 2, "<type>quaver</type>"))),
            "t.musicxml: line 3, /score-partwise/part[1]/measure[1]/note[1]/type[1]: unknown note type "
            "\"quaver\""}),
    nameOf);

// Writes a zip container with the given entries (name, content) to path.
void writeZip(const std::filesystem::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
    std::filesystem::create_directories(path.parent_path());
    // ZIP_EXCL makes zip_open fail on an existing file, so the one from an earlier run has to go
    // first.
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    // A failed ASSERT leaves this helper but not the calling test, which then goes on to read the
    // file and reports a further failure.
    ASSERT_NE(archive, nullptr) << error;
    for (const auto& [name, content] : entries) {
        // The last argument 0 tells libzip not to free the data. It keeps just the pointer, so the
        // strings in entries must stay alive until zip_close; the reference to the caller's vector
        // ensures that.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // Once added, the source belongs to the archive and must not be freed here.
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    // Nothing is written to disk before this call, so the archive must be closed before a test
    // reads it.
    ASSERT_EQ(zip_close(archive), 0);
}

// The path is put into the XML as it is, so it may not contain characters that need escaping, such
// as quotes or ampersands.
std::string containerNaming(const std::string& rootPath) {
    return R"(<?xml version="1.0"?><container><rootfiles><rootfile full-path=")" + rootPath +
           R"("/></rootfiles></container>)";
}

TEST(MusicXmlReader, CompressedFilesAreReadThroughTheirContainer) {
    const std::filesystem::path folder = std::filesystem::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "mxl";
    const std::string score = partOf(firstMeasure(note("C4", 8)));
    // The score lies in a folder with a name of its own choosing, so it can be found through the
    // container entry alone.
    writeZip(folder / "good.mxl",
             {{"META-INF/container.xml", containerNaming("a/score.xml")}, {"a/score.xml", score}});
    const ScoreFileResult good = readScore((folder / "good.mxl").string());
    ASSERT_TRUE(good.score) << good.error;
    EXPECT_EQ(good.score->staves[0].layers[0][0].size(), 1u);

    // Pairs of zip entries and the error expected after the file path. Some of these zips do hold
    // a readable score.xml; they are refused all the same, which shows that the reader does not go
    // looking for a score the container fails to name.
    const std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>> refused = {
        {{{"score.xml", score}},
         ": the container has no entry META-INF/container.xml; a compressed MusicXML file names its root "
         "file there"},
        {{{"META-INF/container.xml", "<container/>"}, {"score.xml", score}},
         ": META-INF/container.xml: no /container/rootfiles/rootfile with a full-path"},
        {{{"META-INF/container.xml", containerNaming("../x")}, {"score.xml", score}},
         ": META-INF/container.xml: the root file \"../x\" lies outside the container; refused"},
        {{{"META-INF/container.xml", containerNaming("/etc/x")}},
         ": META-INF/container.xml: the root file \"/etc/x\" lies outside the container; refused"},
        {{{"META-INF/container.xml", containerNaming("missing.xml")}},
         ": the container has no entry missing.xml"}};
    // A case writes its own file, bad0.mxl to bad4.mxl, so the path in the error tells which one
    // it was.
    for (std::size_t index = 0; index < refused.size(); ++index) {
        const std::string path = (folder / ("bad" + std::to_string(index) + ".mxl")).string();
        writeZip(path, refused[index].first);
        const ScoreFileResult result = readScore(path);
        EXPECT_FALSE(result.score);
        EXPECT_EQ(result.error, path + refused[index].second);
    }
}

TEST(MusicXmlReader, AZipThatIsBrokenIsNamed) {
    const std::filesystem::path path =
        std::filesystem::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "mxl" / "cut.mxl";
    std::filesystem::create_directories(path.parent_path());
    // The four bytes are the signature that opens a zip file, so the file is taken for a zip but
    // has no directory at its end. The temporary stream closes at the end of the statement, so the
    // bytes are on disk before readScore opens the file.
    std::ofstream(path, std::ios::binary) << std::string("PK\x03\x04", 4) << "cut short";
    const ScoreFileResult result = readScore(path.string());
    EXPECT_FALSE(result.score);
    // With a start position of 0, rfind returns 0 exactly when the error begins with this text.
    // The reason after the colon is left open, and the path makes clear which file was meant.
    EXPECT_EQ(result.error.rfind(path.string() + ": not a compressed MusicXML file (zip): ", 0), 0u)
        << result.error;
}

} // namespace
} // namespace kelvane::host
