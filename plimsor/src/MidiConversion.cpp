#include "MidiConversion.h"

#include "Articulation.h"
#include "BeatTime.h"
#include "ClockFit.h"
#include "DownbeatTracker.h"
#include "DurationQuantiser.h"
#include "GraceNotes.h"
#include "KeyEstimator.h"
#include "KeySignatures.h"
#include "MeterEstimator.h"
#include "MidiEvents.h"
#include "MidiFileReader.h"
#include "Notation.h"
#include "NoteExtraction.h"
#include "PitchSpeller.h"
#include "Quantiser.h"
#include "RolledChords.h"
#include "ScoreWriter.h"
#include "StaffSplitter.h"
#include "VoiceSeparator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace plim {

namespace {

// Longer music than this (in quarter notes, some days of it) is refused rather than written out.
constexpr std::int64_t maxQuarters = 200000;
// And so is music of more measures than this (as many as 200000 quarter notes make in 4/4): a meter of
// very short measures would otherwise make millions of them, and the key signatures are chosen measure
// by measure.
constexpr std::size_t maxMeasures = 50000;

std::vector<TempoMark> tempoMarks(const Performance& performance, Units unitsPerQuarter) {
    std::vector<TempoMark> marks;
    for (const TempoEvent& event : performance.tempos) {
        const TempoMark mark{ticksToUnits(event.tick, performance.ticksPerQuarter, unitsPerQuarter),
                             static_cast<int>(std::lround(quarterBpm(event.microsPerQuarter)))};
        if (!marks.empty() && marks.back().position == mark.position)
            marks.back() = mark;
        else if (marks.empty() || marks.back().quarterBpm != mark.quarterBpm)
            marks.push_back(mark);
    }
    return marks;
}

double startingBpm(const Performance& performance) {
    if (performance.tempos.empty() || performance.tempos.front().tick != 0)
        return 120.0;
    return quarterBpm(performance.tempos.front().microsPerQuarter);
}

} // namespace

std::optional<std::string> convertMidi(const std::vector<std::uint8_t>& bytes, const Settings& settings,
                                       std::string& error, std::vector<std::string>& remarks) {
    MidiReadError readError;
    const std::optional<MidiFile> file = readMidiFile(bytes, readError);
    if (!file) {
        error = readError.message + " (at byte " + std::to_string(readError.offset) + ")";
        return std::nullopt;
    }
    Performance performance;
    collectMetaEvents(*file, performance);
    collectPedalChanges(*file, performance);
    extractNotes(*file, performance);
    if (performance.endTick / performance.ticksPerQuarter > maxQuarters) {
        error = "the music lasts " + std::to_string(performance.endTick / performance.ticksPerQuarter) +
                " quarter notes, more than the " + std::to_string(maxQuarters) + " this converter writes out";
        return std::nullopt;
    }

    const TimeGrid grid(settings);
    const Units perQuarter = grid.unitsPerQuarter();
    std::vector<PartNotes> parts = makePartNotes(performance);
    // A performance recorded without a click keeps to no clock of the file's, and its tempo, time and key
    // signatures are the recording program's defaults. After this, its notes are timed in the beats the
    // notes themselves give, and those events are gone.
    const std::optional<BeatTimeline> beats =
        followsFileClock(parts) ? std::nullopt : timeByBeats(parts, performance);
    if (beats) {
        performance.timeSignatures.clear();
        performance.keySignatures.clear();
    }
    // After this, the notes of a rolled chord start together.
    for (PartNotes& part : parts)
        alignRolledChords(part);
    // After this, ornaments played as very short notes are grace notes of the note they lead into.
    if (settings.graceNotes)
        for (PartNotes& part : parts)
            markGraceNotes(part, grid, beats.has_value());
    // After this, music played late or early throughout is back on the beat, and every note that is not
    // a grace note has its onset on the grid.
    if (!beats)
        Quantiser::shift(parts, Quantiser::findOffset(parts));
    const Quantiser quantiser(grid, Quantiser::findSpread(parts, performance.ticksPerQuarter));
    for (PartNotes& part : parts)
        quantiser.quantiseOnsets(part);
    // After this, keyboard music that needs both clefs is on two staves, one for each hand.
    splitKeyboardParts(parts, beats.has_value());
    const Articulation articulation = measureArticulation(parts, perQuarter);
    // The meter and keys the events give, or else estimated from the notes.
    const double bpm = beats ? beats->quarterBpm() : startingBpm(performance);
    // A performance's measures follow the downbeats its beats give.
    const MeterMap meter =
        beats ? trackDownbeats(parts, std::lround(beats->quartersPerBeat * static_cast<double>(perQuarter)),
                               perQuarter, beats->pedalChanges)
        : performance.timeSignatures.empty() ? estimateMeter(parts, articulation, bpm, perQuarter)
                                             : meterFromEvents(performance, perQuarter);
    // Drums mark the meter; after this they are gone unless they get a staff.
    if (settings.drums == DrumPolicy::omit)
        parts.erase(
            std::remove_if(parts.begin(), parts.end(), [](const PartNotes& p) { return p.info.drums; }),
            parts.end());
    if (parts.empty())
        remarks.push_back("the file has no notes to write; the score is empty");
    // After this, each part is a set of voices of chords with written ends.
    for (PartNotes& part : parts)
        separateVoices(part, settings.maxVoices);
    chooseDurations(parts, grid, articulation, beats.has_value());
    if (meter.countMeasuresUntil(scoreEnd(parts), maxMeasures) > maxMeasures) {
        error = "the music lasts more than the " + std::to_string(maxMeasures) +
                " measures this converter writes out";
        return std::nullopt;
    }
    // After this, every note is spelled: in the file's keys, or else in the keys the music moves through.
    const bool keyEvents = !performance.keySignatures.empty();
    const KeyMap spelledIn = keyEvents ? keysFromEvents(performance, parts, perQuarter)
                                       : followKeys(parts, meter.measuresUntil(scoreEnd(parts)));
    spellPitches(parts, spelledIn, perQuarter);
    // Without key events, the signatures a copyist would write for these notes.
    const KeyMap keys = keyEvents ? spelledIn : chooseSignatures(parts, meter);
    std::vector<TempoMark> tempos = beats ? std::vector<TempoMark>{{0, static_cast<int>(std::lround(bpm))}}
                                          : tempoMarks(performance, perQuarter);
    std::optional<NotatedScore> score = buildScore(parts, meter, keys, std::move(tempos), perQuarter, error);
    if (!score)
        return std::nullopt;
    score->title = performance.title;
    std::ostringstream text;
    if (!writeScore(*score, settings, text)) {
        error = "out of memory while writing the GUIDO text";
        return std::nullopt;
    }
    return text.str();
}

} // namespace plim
