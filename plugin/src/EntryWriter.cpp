#include "EntryWriter.h"

#include "DurationText.h"
#include "ExportOptions.h"
#include "HostRecords.h"
#include "PitchText.h"

#include <cstring>

namespace kelvane {

namespace {

constexpr char beamOpening[] = "\\beam(";
constexpr int mostBeamOpenings = 2;

bool isGrace(std::int32_t dura, std::int32_t actdur) {
    return actdur == 0 && dura != 0;
}

} // namespace

void EntryWriter::writeEntry(const unsigned char* entry) {
    const EntryFields fields = readEntry(entry);
    if ((options_ & optDebugInfo) != 0) {
        writeDebugEntry(fields);
    }
    const bool grace = fields.numNotes != 0 && isGrace(fields.dura, fields.actdur);
    if (!grace && (fields.ef & FINALE_EF_TUPLET_START) != 0) {
        startTuplet(fields.number);
    }
    bool lyric = false;
    if (fields.numNotes != 0) {
        if (!isGrace(fields.dura, fields.actdur)) {
            closeGraceGroup();
        }
        if ((options_ & optBeaming) != 0) {
            runBeamSteps(fields.dura, fields.ef);
        }
        if (isGrace(fields.dura, fields.actdur) && !graceOpen_) {
            graceOpen_ = true;
            output_.write("\\grace(");
        }
        lyric = writeLyricOpening(fields);
        writeNotes(entry, fields);
    } else {
        // An entry without notes stays outside the grace and beam bookkeeping.
        lyric = writeLyricOpening(fields);
        if (tupletLeft_ > 0) {
            writeTupletFiller(output_, Filler::rest, fields.dura, fields.actdur, tuplet_);
        } else {
            writeFiller(output_, Filler::rest, fields.dura, fields.actdur);
        }
    }
    if (lyric) {
        output_.write(") ");
    }
    if (!grace && tupletLeft_ > 0) {
        tupletLeft_ -= fields.dura;
    }
}

void EntryWriter::startTuplet(std::int32_t entryNumber) {
    TupletFields definition;
    if (!loadTuplet(entryNumber, &definition) || definition.actual <= 0 || definition.normal <= 0 ||
        definition.span <= 0) {
        return;
    }
    tuplet_ = {definition.actual, definition.normal};
    tupletLeft_ = definition.span;
}

void EntryWriter::writeEntryDuration(const EntryFields& entry) {
    if (graceOpen_) {
        writeDuration(output_, entry.dura, entry.dura);
    } else if (tupletLeft_ > 0) {
        writeTupletDuration(output_, entry.dura, entry.actdur, tuplet_);
    } else {
        writeDuration(output_, entry.dura, entry.actdur);
    }
}

void EntryWriter::writeDebugEntry(const EntryFields& entry) {
    output_.writeFormatted("\r\n(* EXENTRY: dura %i ef %X xef %X numNotes %i elldur %i actdur %i *) ",
                           int{entry.dura}, unsigned{entry.ef}, unsigned{entry.xef}, int{entry.numNotes},
                           int{entry.elldur}, int{entry.actdur});
}

bool EntryWriter::writeLyricOpening(const EntryFields& entry) {
    if ((options_ & optLyrics) == 0 || (entry.ef & FINALE_EF_LYRIC) == 0) {
        return false;
    }
    kelvane::writeLyricOpening(output_, loadSyllable(entry.number), lyrics_.dyText, lyrics_.fontSizeText);
    return true;
}

void EntryWriter::writeNotes(const unsigned char* entry, const EntryFields& fields) {
    // An Entry holds at most twelve notes, whatever count the host claims.
    const int inUse =
        fields.numNotes < FINALE_ENTRY_NOTE_CAPACITY ? fields.numNotes : FINALE_ENTRY_NOTE_CAPACITY;
    const bool chord = fields.numNotes > 1;
    if (chord) {
        output_.write("{");
    }
    // The last flag follows the capped count, so that no comma stands before the closing brace.
    for (int i = 0; i < inUse; ++i) {
        writeNote(fields, entryNote(entry, i), chord, i == inUse - 1);
    }
    if (chord) {
        output_.write("} ");
    }
}

void EntryWriter::writeNote(const EntryFields& entry, const unsigned char* note, bool chord, bool last) {
    const NoteFields fields = readNote(note);
    if ((options_ & optDebugInfo) != 0) {
        output_.writeFormatted("\r\n(* EXNOTE: tcd %i alteration %i noteID %i flag %X *) ", int{fields.tcd},
                               int{fields.alteration}, int{fields.noteId}, unsigned{fields.flag});
    }
    const std::int32_t keyNumber = notePitch(note, keyCode_);
    const std::uint32_t tieBits = fields.flag & (FINALE_NOTE_TIE_BEGIN | FINALE_NOTE_TIE_END);
    const bool bothTieBits = tieBits == (FINALE_NOTE_TIE_BEGIN | FINALE_NOTE_TIE_END);
    if (!bothTieBits && (fields.flag & FINALE_NOTE_TIE_BEGIN) != 0) {
        output_.writeFormatted("\\tieBegin:%i ", int{keyNumber});
    }
    writePitch(output_, fields.tcd, keyCode_, keyNumber, entry.ef);
    writeEntryDuration(entry);
    if (!bothTieBits && (fields.flag & FINALE_NOTE_TIE_END) != 0) {
        output_.writeFormatted(" \\tieEnd:%i", int{keyNumber});
    }
    if (!chord) {
        output_.write(" ");
    } else if (!last) {
        output_.write(",");
    }
}

// A beam start places the hold and sets oneNote; the next beamable note without a start makes it a
// group. An entry that is not beamable ends either state and lets the held text go.
void EntryWriter::runBeamSteps(std::int32_t dura, std::uint32_t ef) {
    const bool beamable = dura < FINALE_UNITS_PER_QUARTER && (ef & FINALE_EF_NOTE) != 0;
    if (beamable) {
        if ((ef & FINALE_EF_BEAM_START) != 0) {
            if (beamState_ == BeamState::group) {
                closeBeamGroup();
            } else if (beamState_ == BeamState::oneNote) {
                // The group that began here had one note only: it goes out without a beam.
                output_.releaseHold(beamHold);
            }
            output_.placeHold(beamHold);
            beamState_ = BeamState::oneNote;
        } else if (beamState_ == BeamState::oneNote) {
            beamState_ = BeamState::group;
        }
    } else {
        if (beamState_ == BeamState::group) {
            closeBeamGroup();
        }
        beamState_ = BeamState::none;
        output_.releaseHold(beamHold);
    }
    if ((ef & FINALE_EF_SECONDARY_BREAK) == 0 || beamState_ == BeamState::none) {
        return;
    }
    // With four eighths and a break at the third, two openings go in front of note 1, one closing
    // follows note 2, and the hold moves in front of note 3, where closeBeamGroup later inserts
    // the opening of the second sub-group.
    if (beamState_ == BeamState::group && !subBeam_) {
        // The notes so far become the first sub-group inside an outer group; the new hold waits
        // in front of the next sub-group.
        openBeams(2, BeamPlace::atHold);
        output_.releaseHold(beamHold);
        writeBeamClosing(") ");
        output_.placeHold(beamHold);
    } else {
        if (subBeam_) {
            writeBeamClosing(") ");
        }
        // This sub-group begins with the current entry, which is not written yet, so its opening
        // needs no insertion.
        openBeams(1, BeamPlace::here);
    }
    subBeam_ = true;
}

void EntryWriter::closeBeamGroup() {
    // The opening must go in before the release, which gives up the place in front of the held
    // notes.
    openBeams(1, BeamPlace::atHold);
    output_.releaseHold(beamHold);
    if (subBeam_) {
        writeBeamClosing(")");
        subBeam_ = false;
    }
    writeBeamClosing(") ");
}

void EntryWriter::openBeams(int count, BeamPlace place) {
    // Room for two openings of six characters and the NUL; the loop bound keeps strcat within it.
    char openings[mostBeamOpenings * (sizeof beamOpening - 1) + 1] = "";
    for (int i = 0; i < count && i < mostBeamOpenings; ++i) {
        std::strcat(openings, beamOpening);
    }
    if (place == BeamPlace::here) {
        output_.write(openings);
    } else if (!output_.insertAtHold(beamHold, openings)) {
        return;
    }
    openBeams_ += count;
}

void EntryWriter::writeBeamClosing(const char* closing) {
    // Only an opening that reached the output is closed: when memory ran out, the buffer may have
    // dropped the hold at which the opening was to be inserted.
    if (openBeams_ > 0) {
        output_.write(closing);
        --openBeams_;
    }
}

void EntryWriter::startMeasure() {
    beamState_ = BeamState::none;
    subBeam_ = false;
    // Tuplets never cross a bar line.
    tupletLeft_ = 0;
}

void EntryWriter::endMeasure() {
    // Beam groups never cross a bar line.
    if (beamState_ == BeamState::group) {
        closeBeamGroup();
    } else if (subBeam_) {
        writeBeamClosing(")");
    }
    // A group of one note is still held back here and goes out without a beam.
    output_.releaseHold(beamHold);
}

void EntryWriter::endBeamGroup() {
    endMeasure();
    beamState_ = BeamState::none;
    subBeam_ = false;
}

// writeEntry calls this before notes that are not grace notes, RegionWalk at the end of a
// sequence; with no group open it does nothing.
void EntryWriter::closeGraceGroup() {
    if (graceOpen_) {
        output_.write(") ");
        graceOpen_ = false;
    }
}

} // namespace kelvane
