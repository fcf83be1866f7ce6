#include "ScoreWriter.h"
#include "Notation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

namespace plim {
namespace {

// Holds at most `capacity` characters and then refuses more, as a string stream does when memory
// runs out.
class BoundedBuffer : public std::streambuf {
public:
    explicit BoundedBuffer(std::size_t capacity) : capacity_(capacity) {}
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()) || text_.size() == capacity_)
            return traits_type::eof();
        text_.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t capacity_;
    std::string text_;
};

// C4 and D4 as half notes in one 4/4 measure, on a staff named "Flute".
NotatedScore twoHalfNotes() {
    constexpr Units perQuarter = 4;
    PartNotes part;
    part.info.name = "Flute";
    part.notes.resize(2);
    part.notes[0].spelling = {0, 0, 1};
    part.notes[1].spelling = {1, 0, 1};
    part.voices.push_back(Voice{{Chord{0, 8, {0}, {}}, Chord{8, 16, {1}, {}}}});
    std::string error;
    return buildScore({part}, MeterMap(perQuarter, {}, 0), KeyMap{KeyChange{0, 0}}, {}, perQuarter, error)
        .value();
}

TEST(ScoreWriter, WritesTheScoreAndSaysSo) {
    std::ostringstream out;
    EXPECT_TRUE(writeScore(twoHalfNotes(), Settings(), out));
    EXPECT_EQ(out.str(), R"({
[ \staff<1> \instr<"Flute"> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> c1/2 d1/2 |
]
}
)");
}

// The title, the instrument names and the tempo marks are each written only while their setting is on.
TEST(ScoreWriter, WritesTitleInstrumentAndTempoAsTheSettingsSay) {
    NotatedScore score = twoHalfNotes();
    score.title = "Sonata";
    score.tempos = {TempoMark{0, 96}};
    const std::string tags[] = {" \\title<\"Sonata\">", " \\instr<\"Flute\">",
                                " \\tempo<\"[1/4] = 96\", \"1/4=96\">"};
    for (int off = -1; off < 3; ++off) {
        Settings settings;
        settings.title = off != 0;
        settings.instrumentNames = off != 1;
        settings.tempo = off != 2;
        std::ostringstream out;
        ASSERT_TRUE(writeScore(score, settings, out));
        for (int tag = 0; tag < 3; ++tag)
            EXPECT_EQ(out.str().find(tags[tag]) != std::string::npos, tag != off)
                << tags[tag] << " with setting " << off << " off:\n"
                << out.str();
    }
}

// The key at the start and again at each bar line where it changes, and nowhere else.
TEST(ScoreWriter, WritesTheKeyWhereItChanges) {
    PartNotes part;
    part.notes.resize(1);
    part.voices.push_back(Voice{{Chord{0, 64, {0}, {}}}});
    std::string error;
    const NotatedScore score =
        buildScore({part}, MeterMap(4, {}, 0), KeyMap{{0, 0}, {16, 2}, {48, -1}}, {}, 4, error).value();
    std::ostringstream out;
    ASSERT_TRUE(writeScore(score, Settings(), out));
    EXPECT_EQ(out.str(), R"({
[ \staff<1> \clef<"g2">
  \key<0> \meter<"4/4", autoBarlines="off"> \tie( c1/1 |
  \key<2> c1/1 |
  c1/1 |
  \key<-1> c1/1 ) |
]
}
)");
}

// The text cut short anywhere, the first character and the last included, is a failure.
TEST(ScoreWriter, ReportsAStreamThatCannotTakeTheWholeText) {
    std::ostringstream whole;
    ASSERT_TRUE(writeScore(twoHalfNotes(), Settings(), whole));
    const std::size_t length = whole.str().size();
    for (std::size_t capacity = 0; capacity <= length; ++capacity) {
        BoundedBuffer buffer(capacity);
        std::ostream out(&buffer);
        EXPECT_EQ(writeScore(twoHalfNotes(), Settings(), out), capacity == length)
            << "room for " << capacity << " of " << length << " characters";
        EXPECT_EQ(buffer.text(), whole.str().substr(0, capacity));
    }
}

} // namespace
} // namespace plim
