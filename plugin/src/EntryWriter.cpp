#include "EntryWriter.h"

#include "DurationText.h"
#include "ExportOptions.h"
#include "HostRecords.h"
#include "LyricText.h"
#include "PitchText.h"
#include "kelvane/FinaleHostApi.h"

namespace kelvane {

namespace {

constexpr char beamOpening[] = "\\beam(";

bool isGrace(std::int32_t dura, std::int32_t actdur) {
    return actdur == 0 && dura != 0;
}

} // namespace

void EntryWriter::writeEntry(const unsigned char* entry) {
    if ((options_ & optDebugInfo) != 0) {
        writeDebugEntry(entry);
    }
    const std::int32_t dura = readInt16(entry, FINALE_ENTRY_DURA);
    const std::int32_t actdur = readInt32(entry, FINALE_ENTRY_ACTDUR);
    const std::uint32_t ef = readUint32(entry, FINALE_ENTRY_EF);
    const int noteCount = readInt16(entry, FINALE_ENTRY_NUM_NOTES);
    bool lyric = false;
    if (noteCount != 0) {
        if (!isGrace(dura, actdur)) {
            closeGraceGroup();
        }
        if ((options_ & optBeaming) != 0) {
            runBeamSteps(dura, ef);
        }
        if (isGrace(dura, actdur) && !graceOpen_) {
            graceOpen_ = true;
            output_.write("\\grace(");
        }
        lyric = writeLyricOpening(entry);
        writeNotes(entry, noteCount);
    } else {
        // An entry without notes stays outside the grace and beam bookkeeping.
        lyric = writeLyricOpening(entry);
        output_.write("_");
        writeDuration(dura, actdur);
        output_.write(" ");
    }
    if (lyric) {
        output_.write(") ");
    }
}

void EntryWriter::writeDebugEntry(const unsigned char* entry) {
    output_.writeFormatted(
        "\r\n(* EXENTRY: dura %i ef %X xef %X numNotes %i elldur %i actdur %i *) ",
        int{readInt16(entry, FINALE_ENTRY_DURA)}, unsigned{readUint32(entry, FINALE_ENTRY_EF)},
        unsigned{readUint16(entry, FINALE_ENTRY_XEF)}, int{readInt16(entry, FINALE_ENTRY_NUM_NOTES)},
        int{readInt32(entry, FINALE_ENTRY_ELLDUR)}, int{readInt32(entry, FINALE_ENTRY_ACTDUR)});
}

bool EntryWriter::writeLyricOpening(const unsigned char* entry) {
    if ((options_ & optLyrics) == 0 ||
        !formatLyric(entry, exportOptions.dyText, exportOptions.fontSizeText, output_.buffer())) {
        return false;
    }
    output_.writeBuffer();
    return true;
}

void EntryWriter::writeNotes(const unsigned char* entry, int noteCount) {
    // An Entry holds at most twelve notes, whatever count the host claims.
    const int inUse = noteCount < FINALE_ENTRY_NOTE_CAPACITY ? noteCount : FINALE_ENTRY_NOTE_CAPACITY;
    const bool chord = noteCount > 1;
    if (chord) {
        output_.write("{");
    }
    for (int i = 0; i < inUse; ++i) {
        writeNote(entry, entryNote(entry, i), chord, i == inUse - 1);
    }
    if (chord) {
        output_.write("} ");
    }
}

void EntryWriter::writeNote(const unsigned char* entry, const unsigned char* note, bool chord, bool last) {
    const std::uint32_t flag = readUint32(note, FINALE_NOTE_FLAG);
    if ((options_ & optDebugInfo) != 0) {
        output_.writeFormatted("\r\n(* EXNOTE: tcd %i alteration %i noteID %i flag %X *) ",
                               int{readInt16(note, FINALE_NOTE_TCD)},
                               int{readInt16(note, FINALE_NOTE_ALTERATION)},
                               int{readInt16(note, FINALE_NOTE_ID)}, unsigned{flag});
    }
    const std::int32_t keyNumber =
        HostNotePitch(note, static_cast<std::int16_t>(keyCode_), FINALE_INTERFACE_VERSION);
    const std::uint32_t tieBits = flag & (FINALE_NOTE_TIE_BEGIN | FINALE_NOTE_TIE_END);
    const bool bothTieBits = tieBits == (FINALE_NOTE_TIE_BEGIN | FINALE_NOTE_TIE_END);
    if (!bothTieBits && (flag & FINALE_NOTE_TIE_BEGIN) != 0) {
        output_.writeFormatted("\\tieBegin:%i ", int{keyNumber});
    }
    formatPitch(readInt16(note, FINALE_NOTE_TCD), keyCode_, keyNumber, readUint32(entry, FINALE_ENTRY_EF),
                output_.buffer());
    output_.writeBuffer();
    const std::int32_t dura = readInt16(entry, FINALE_ENTRY_DURA);
    writeDuration(dura, graceOpen_ ? dura : readInt32(entry, FINALE_ENTRY_ACTDUR));
    if (!bothTieBits && (flag & FINALE_NOTE_TIE_END) != 0) {
        output_.writeFormatted(" \\tieEnd:%i", int{keyNumber});
    }
    if (!chord) {
        output_.write(" ");
    } else if (!last) {
        output_.write(",");
    }
}

void EntryWriter::writeDuration(std::int64_t notated, std::int64_t played) {
    formatDuration(notated, played, output_.buffer());
    output_.writeBuffer();
}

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
    if (beamState_ == BeamState::group && !subBeam_) {
        // The notes so far become the first sub-group inside an outer group; the new hold waits
        // in front of the next sub-group.
        insertBeamOpenings("\\beam(\\beam(", 2);
        output_.releaseHold(beamHold);
        writeBeamClosing(") ");
        output_.placeHold(beamHold);
    } else {
        if (subBeam_) {
            writeBeamClosing(") ");
        }
        output_.write(beamOpening);
        ++openBeams_;
    }
    subBeam_ = true;
}

void EntryWriter::closeBeamGroup() {
    insertBeamOpenings(beamOpening, 1);
    output_.releaseHold(beamHold);
    if (subBeam_) {
        writeBeamClosing(")");
        subBeam_ = false;
    }
    writeBeamClosing(") ");
}

void EntryWriter::insertBeamOpenings(const char* openings, int count) {
    if (output_.insertAtHold(beamHold, openings)) {
        openBeams_ += count;
    }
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
}

void EntryWriter::endMeasure() {
    // Beam groups never cross a bar line.
    if (beamState_ == BeamState::group) {
        closeBeamGroup();
    } else if (subBeam_) {
        writeBeamClosing(")");
    }
    output_.releaseHold(beamHold);
}

void EntryWriter::closeGraceGroup() {
    if (graceOpen_) {
        output_.write(") ");
        graceOpen_ = false;
    }
}

} // namespace kelvane
