#include "ScoreWriter.h"

#include <numeric>
#include <optional>

namespace plim {

namespace {

class Writer {
public:
    Writer(const NotatedScore& score, const Settings& settings, std::ostream& out)
        : score_(score), settings_(settings), out_(out) {}

    bool write() {
        out_ << "{\n";
        for (std::size_t v = 0; v < score_.voices.size(); ++v) {
            if (v > 0)
                out_ << ",\n";
            writeSequence(score_.voices[v], v == 0);
        }
        out_ << "\n}\n";
        return static_cast<bool>(out_.flush());
    }

private:
    void writeSequence(const ScoreVoice& voice, bool first) {
        const ScoreStaff& staff = score_.staves[static_cast<std::size_t>(voice.staff - 1)];
        out_ << "[";
        if (first && settings_.title && !score_.title.empty())
            writeTitle(score_.title);
        writeStaff(voice.staff);
        if (voice.indexInStaff == 0 && settings_.instrumentNames && !staff.name.empty())
            writeInstrument(staff.name);
        writeClef(staff.clef);
        if (staff.voiceCount > 1 && voice.indexInStaff < 2)
            writeStems(voice.indexInStaff == 0);
        nextTempo_ = first && settings_.tempo ? 0 : score_.tempos.size();
        inTie_ = false;
        shownKey_.reset();
        shownMeter_.reset();
        // One line per measure; a long value through several measures shares the line of the first.
        const std::size_t none = score_.measures.size();
        std::size_t open = none;
        for (const NotationEvent& event : voice.events) {
            if (event.measure != open) {
                if (open != none)
                    writeBar();
                out_ << "\n ";
                writeMeasureTags(score_.measures[event.measure], staff.clef);
                open = event.measure;
            }
            writeEvent(event);
        }
        if (open != none)
            writeBar();
        out_ << "\n]";
    }

    // The key and meter where they differ from those the sequence shows (a long value may have passed
    // over the measure where they changed).
    void writeMeasureTags(const ScoreMeasure& measure, Clef clef) {
        if (clef != Clef::percussion && shownKey_ != measure.fifths) {
            writeKey(measure.fifths);
            shownKey_ = measure.fifths;
        }
        if (shownMeter_ != measure.measure.meter) {
            writeMeter(measure.measure.meter);
            shownMeter_ = measure.measure.meter;
        }
    }

    void writeEvent(const NotationEvent& event) {
        while (nextTempo_ < score_.tempos.size() && score_.tempos[nextTempo_].position <= event.position)
            writeTempo(score_.tempos[nextTempo_++]);
        if (!event.graces.empty())
            writeGraces(event.graces);
        if (event.tiedToNext && !inTie_)
            openTie();
        if (event.isRest())
            writeRest(event.duration);
        else if (event.notes.size() == 1)
            writeNote(event.notes.front(), event.duration);
        else
            writeChord(event.notes, event.duration);
        if (!event.tiedToNext && inTie_)
            closeTie();
    }

    void writeTitle(const std::string& title) { out_ << " \\title<\"" << title << "\">"; }
    void writeStaff(int staff) { out_ << " \\staff<" << staff << ">"; }
    void writeInstrument(const std::string& name) { out_ << " \\instr<\"" << name << "\">"; }
    void writeStems(bool up) { out_ << (up ? " \\stemsUp" : " \\stemsDown"); }
    void writeKey(int fifths) { out_ << " \\key<" << fifths << ">"; }
    void writeBar() { out_ << " |"; }

    void writeClef(Clef clef) {
        static const char* const names[] = {"g2", "f4", "perc"};
        out_ << " \\clef<\"" << names[static_cast<int>(clef)] << "\">";
    }

    // Bar lines are written out, so the engine must not add its own.
    void writeMeter(const Meter& meter) {
        out_ << " \\meter<\"" << meter.numerator << "/" << meter.denominator << "\", autoBarlines=\"off\">";
    }

    void writeTempo(const TempoMark& mark) {
        out_ << " \\tempo<\"[1/4] = " << mark.quarterBpm << "\", \"1/4=" << mark.quarterBpm << "\">";
    }

    void writeGraces(const std::vector<Spelling>& graces) {
        out_ << " \\grace(";
        for (std::size_t i = 0; i < graces.size(); ++i) {
            if (i > 0)
                out_ << " ";
            writePitch(graces[i]);
            out_ << "/16";
        }
        out_ << ")";
    }

    void openTie() {
        out_ << " \\tie(";
        inTie_ = true;
    }

    void closeTie() {
        out_ << " )";
        inTie_ = false;
    }

    void writeRest(Units duration) {
        out_ << " _";
        writeDuration(duration);
    }

    void writeNote(const Spelling& note, Units duration) {
        out_ << " ";
        writePitch(note);
        writeDuration(duration);
    }

    void writeChord(const std::vector<Spelling>& notes, Units duration) {
        out_ << " {";
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (i > 0)
                out_ << ", ";
            writePitch(notes[i]);
            writeDuration(duration);
        }
        out_ << "}";
    }

    void writePitch(const Spelling& s) {
        static const char letters[] = "cdefgab";
        out_ << letters[s.step];
        for (int a = 0; a < s.alter; ++a)
            out_ << '#';
        for (int a = 0; a > s.alter; --a)
            out_ << '&';
        out_ << s.octave;
    }

    // A length in grid units as a fraction of a whole note: "/4" or "*3/8".
    void writeDuration(Units units) {
        const Units whole = 4 * score_.unitsPerQuarter;
        const Units divisor = std::gcd(units, whole);
        const Units numerator = units / divisor;
        const Units denominator = whole / divisor;
        if (numerator == 1)
            out_ << "/" << denominator;
        else
            out_ << "*" << numerator << "/" << denominator;
    }

    const NotatedScore& score_;
    const Settings& settings_;
    std::ostream& out_;
    std::size_t nextTempo_ = 0;
    bool inTie_ = false;
    std::optional<int> shownKey_;
    std::optional<Meter> shownMeter_;
};

} // namespace

bool writeScore(const NotatedScore& score, const Settings& settings, std::ostream& out) {
    return Writer(score, settings, out).write();
}

} // namespace plim
