#pragma once

#include "MeterMap.h"
#include "PartNotes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace plim {

enum class Clef { treble, bass, percussion };

// A note, chord or rest as written: one symbol, maybe tied to the next one of its voice; or, for a note
// held or a rest kept through more whole measures than a score can write one by one, the long value
// of all of them.
struct NotationEvent {
    Units position = 0;
    Units duration = 0;
    std::size_t measure = 0;      // index into NotatedScore::measures of the measure it starts in
    std::vector<Spelling> notes;  // low to high; empty for a rest
    std::vector<Spelling> graces; // written before it
    bool tiedToNext = false;

    bool isRest() const { return notes.empty(); }
};

struct ScoreMeasure {
    Measure measure;
    int fifths = 0;
};

// One GUIDO sequence: the events of one voice in time order, filling every measure.
struct ScoreVoice {
    int staff = 1;        // counted from 1
    int indexInStaff = 0; // 0 for the staff's first (highest) voice
    std::vector<NotationEvent> events;
};

struct ScoreStaff {
    std::string name;
    Clef clef = Clef::treble;
    int voiceCount = 1;
};

struct TempoMark {
    Units position = 0;
    int quarterBpm = 120;
};

// The finished notation, ready to be written out.
struct NotatedScore {
    std::string title;
    Units unitsPerQuarter = 1;
    std::vector<ScoreMeasure> measures;
    std::vector<ScoreStaff> staves;
    std::vector<ScoreVoice> voices; // by staff, highest voice first
    std::vector<TempoMark> tempos;  // by position
};

} // namespace plim
