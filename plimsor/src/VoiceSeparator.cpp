/*
 * Gathers a part's main notes by onset, cuts each onset's notes into chords of similar length, and
 * gives the chords one at a time to a Separator, which remembers for each voice when its last
 * chord was played and how high it lay. The chords must arrive in order of onset, since a new
 * chord is compared with the last one of each voice. Notes are handled as indices into part.notes,
 * so that vector must not change meanwhile. finish() comes last: it moves the voices into the part
 * and hangs the grace notes on their chords.
 */
#include "VoiceSeparator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace plim {

namespace {

// Notes of one onset belong to one chord while the longer lasts at most this much longer.
constexpr double chordLengthRatio = 1.35;
// Gives very short notes some room: a first length of 0.1 admits up to 0.235, one of 1.0 up to
// 1.45.
constexpr double chordLengthSlack = 0.1; // quarter notes
// A voice counts as free when its last chord, as played, overlaps a new onset by at most this share of
// its length plus this many quarter notes (uneven playing).
constexpr double overlapShare = 0.25;
// A chord played from 0 to 1 leaves its voice free for onsets from 0.68 on.
constexpr double overlapSlack = 0.07;
// Between free voices, a semitone of distance weighs as much as this many quarter notes of silence
// (counted up to a limit) in the voice before the new chord: lines prefer the voice they were just in.
constexpr double idleCost = 1.0;
// Silence beyond this adds nothing, so a voice long at rest can still win on pitch.
constexpr double maxIdle = 8.0;

// One chord waiting for a voice; its times are as played, not on the grid, and its pitch is the
// mean of its notes.
struct Candidate {
    std::vector<std::size_t> notes;
    double playedOn = 0; // quarter notes
    double playedEnd = 0;
    double pitch = 0;
};

struct VoiceState {
    Voice voice;
    double playedOn = 0; // of its last chord, in quarter notes
    double playedEnd = 0;
    double lastPitch = 0;
    double pitchSum = 0;
    std::size_t noteCount = 0;
    Units usedAt = -1; // onset of its last chord
};

std::vector<Candidate> chordsAt(const PartNotes& part, const std::vector<std::size_t>& group) {
    std::vector<std::size_t> byLength = group;
    std::sort(byLength.begin(), byLength.end(), [&](std::size_t a, std::size_t b) {
        return part.notes[a].lengthQuarters < part.notes[b].lengthQuarters;
    });
    std::vector<Candidate> candidates;
    double firstLength = 0;
    for (std::size_t i : byLength) {
        const double length = part.notes[i].lengthQuarters;
        // Lengths are compared with the chord's shortest note, not the one before, so they cannot
        // creep upwards: 1.0, 1.4 and 1.9 give {1.0, 1.4} and {1.9}, though 1.9 is within reach of
        // 1.4.
        if (candidates.empty() || length > chordLengthRatio * firstLength + chordLengthSlack) {
            candidates.emplace_back();
            firstLength = length;
        }
        candidates.back().notes.push_back(i);
    }
    for (Candidate& c : candidates) {
        double pitch = 0;
        c.playedOn = part.notes[c.notes.front()].onQuarters;
        for (std::size_t i : c.notes) {
            const Note& note = part.notes[i];
            c.playedOn = std::min(c.playedOn, note.onQuarters);
            c.playedEnd = std::max(c.playedEnd, note.onQuarters + note.lengthQuarters);
            pitch += note.pitch;
        }
        c.pitch = pitch / static_cast<double>(c.notes.size());
        std::sort(c.notes.begin(), c.notes.end(),
                  [&](std::size_t a, std::size_t b) { return part.notes[a].pitch < part.notes[b].pitch; });
    }
    // The highest chord of an onset is placed first and so has the first choice of voice.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.pitch > b.pitch; });
    return candidates;
}

class Separator {
public:
    Separator(PartNotes& part, int maxVoices)
        : part_(part), maxVoices_(static_cast<std::size_t>(maxVoices)) {}

    // Tries a free voice, then a new one, then the one that ends soonest, and joins an existing
    // chord only when each voice already has one at this onset. That last step needs a voice to
    // exist, so maxVoices must be at least 1.
    void place(const Candidate& candidate, Units on) {
        VoiceState* voice = freeVoiceFor(candidate, on);
        if (voice == nullptr && voices_.size() < maxVoices_) {
            voices_.emplace_back();
            voice = &voices_.back();
        }
        if (voice == nullptr)
            voice = soonestFree(on);
        if (voice == nullptr) {
            joinChordAt(candidate, on);
            return;
        }
        Chord chord;
        chord.on = on;
        chord.notes = candidate.notes;
        voice->voice.chords.push_back(chord);
        voice->playedOn = candidate.playedOn;
        voice->playedEnd = candidate.playedEnd;
        voice->lastPitch = candidate.pitch;
        voice->usedAt = on;
        for (std::size_t i : candidate.notes)
            voice->pitchSum += part_.notes[i].pitch;
        voice->noteCount += candidate.notes.size();
    }

    // Call once, after the last place(). A voice is created only to receive a chord at once, so
    // noteCount is never zero here. The grace notes wait until the voices are in the part because
    // attachGraceNotes() keeps pointers to the chords there.
    void finish() {
        std::stable_sort(voices_.begin(), voices_.end(), [](const VoiceState& a, const VoiceState& b) {
            return a.pitchSum / static_cast<double>(a.noteCount) >
                   b.pitchSum / static_cast<double>(b.noteCount);
        });
        for (VoiceState& state : voices_)
            part_.voices.push_back(std::move(state.voice));
        attachGraceNotes();
    }

private:
    VoiceState* freeVoiceFor(const Candidate& candidate, Units on) {
        VoiceState* best = nullptr;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (VoiceState& v : voices_) {
            if (v.usedAt == on)
                continue;
            const bool free =
                v.playedEnd <= candidate.playedOn + overlapShare * (v.playedEnd - v.playedOn) + overlapSlack;
            // An overlap counts as no silence; it must not make the voice look nearer than its
            // pitch is.
            const double idle = std::clamp(candidate.playedOn - v.playedEnd, 0.0, maxIdle);
            const double distance = std::fabs(v.lastPitch - candidate.pitch) + idleCost * idle;
            if (free && distance < bestDistance) {
                best = &v;
                bestDistance = distance;
            }
        }
        return best;
    }

    // Pitch plays no part here; null means that each voice already has a chord at this onset.
    VoiceState* soonestFree(Units on) {
        VoiceState* best = nullptr;
        for (VoiceState& v : voices_)
            if (v.usedAt != on && (best == nullptr || v.playedEnd < best->playedEnd))
                best = &v;
        return best;
    }

    // Every voice already has a chord at this onset: the notes join the chord nearest in pitch.
    void joinChordAt(const Candidate& candidate, Units on) {
        // Never stays null: place() comes here only when there are voices and all of them were
        // used at this onset.
        VoiceState* nearest = nullptr;
        for (VoiceState& v : voices_)
            if (v.usedAt == on && (nearest == nullptr || std::fabs(v.lastPitch - candidate.pitch) <
                                                             std::fabs(nearest->lastPitch - candidate.pitch)))
                nearest = &v;
        auto& notes = nearest->voice.chords.back().notes;
        notes.insert(notes.end(), candidate.notes.begin(), candidate.notes.end());
        std::sort(notes.begin(), notes.end(),
                  [&](std::size_t a, std::size_t b) { return part_.notes[a].pitch < part_.notes[b].pitch; });
        // Unisons are neighbours after the sort, so one note of each pitch remains.
        notes.erase(std::unique(notes.begin(), notes.end(),
                                [&](std::size_t a, std::size_t b) {
                                    return part_.notes[a].pitch == part_.notes[b].pitch;
                                }),
                    notes.end());
    }

    void attachGraceNotes() {
        std::map<std::size_t, Chord*> chordOf;
        for (Voice& voice : part_.voices)
            for (Chord& chord : voice.chords)
                for (std::size_t i : chord.notes)
                    chordOf[i] = &chord;
        for (std::size_t i = 0; i < part_.notes.size(); ++i) {
            if (!part_.notes[i].grace)
                continue;
            // A target that joinChordAt() dropped as a unison is in no chord, and its grace notes
            // are then left out.
            const auto found = chordOf.find(part_.notes[i].graceTarget);
            if (found != chordOf.end())
                found->second->graces.push_back(i);
        }
    }

    PartNotes& part_;
    std::size_t maxVoices_;
    std::vector<VoiceState> voices_;
};

} // namespace

void separateVoices(PartNotes& part, int maxVoices) {
    std::map<Units, std::vector<std::size_t>> onsets;
    for (std::size_t i = 0; i < part.notes.size(); ++i)
        if (!part.notes[i].grace)
            onsets[part.notes[i].on].push_back(i);
    Separator separator(part, maxVoices);
    for (const auto& [on, group] : onsets)
        for (const Candidate& candidate : chordsAt(part, group))
            separator.place(candidate, on);
    separator.finish();
}

} // namespace plim
