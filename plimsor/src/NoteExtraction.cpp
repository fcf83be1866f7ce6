#include "NoteExtraction.h"

#include "MidiEvents.h"

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>

namespace plim {

namespace {

constexpr int drumChannel = 9;
// General MIDI programs 0 to 7 are pianos, harpsichord and clavinet; a channel without a program change
// plays the first of them.
constexpr int lastKeyboardProgram = 7;
constexpr int programChange = 0xC0;
constexpr int channels = 16;

struct SourceKey {
    int track;
    int channel; // -1: the whole track (drums aside)
    bool drums;
    bool operator<(const SourceKey& other) const {
        return std::tie(track, drums, channel) < std::tie(other.track, other.drums, other.channel);
    }
};

// Notes of one track, paired on and off per channel and pitch.
class TrackNotes {
public:
    TrackNotes(int track, bool byChannel) : track_(track), byChannel_(byChannel) {}

    void read(const MidiTrack& midiTrack, std::map<SourceKey, std::vector<PerformedNote>>& out) {
        for (const MidiEvent& event : midiTrack.events) {
            if (event.kind != MidiEventKind::channel)
                continue;
            const bool on = event.command() == 0x90 && event.data2 > 0;
            const bool off = event.command() == 0x80 || (event.command() == 0x90 && event.data2 == 0);
            if (on)
                open_[{event.channel(), event.data1}].push_back({event.tick, event.data2});
            else if (off)
                close(event.channel(), event.data1, event.tick, out);
        }
        // Notes still sounding when the track ends last until then.
        for (auto& [key, queue] : open_)
            while (!queue.empty())
                close(key.first, key.second, midiTrack.endTick, out);
    }

private:
    void close(int channel, int pitch, std::int64_t tick,
               std::map<SourceKey, std::vector<PerformedNote>>& out) {
        auto found = open_.find({channel, pitch});
        if (found == open_.end() || found->second.empty())
            return;
        const auto [onTick, velocity] = found->second.front();
        found->second.pop_front();
        if (tick <= onTick)
            return; // silent: nothing to notate
        const bool drums = channel == drumChannel;
        const SourceKey key{track_, byChannel_ || drums ? channel : -1, drums};
        out[key].push_back({0, channel, pitch, onTick, tick, velocity});
    }

    int track_;
    bool byChannel_;
    // Note-on ticks and velocities by channel and pitch.
    std::map<std::pair<int, int>, std::deque<std::pair<std::int64_t, int>>> open_;
};

// One pitch cannot sound twice at once on a staff: an earlier note ends where the next one of its pitch
// begins.
void cutOverlaps(std::vector<PerformedNote>& notes) {
    std::sort(notes.begin(), notes.end(), [](const PerformedNote& a, const PerformedNote& b) {
        return std::tie(a.pitch, a.onTick) < std::tie(b.pitch, b.onTick);
    });
    std::vector<PerformedNote> kept;
    for (const PerformedNote& note : notes) {
        if (!kept.empty() && kept.back().pitch == note.pitch && kept.back().offTick > note.onTick) {
            if (kept.back().onTick == note.onTick) {
                kept.back().offTick = std::max(kept.back().offTick, note.offTick);
                continue;
            }
            kept.back().offTick = note.onTick;
        }
        kept.push_back(note);
    }
    notes = std::move(kept);
}

// Whether each channel plays a keyboard instrument: by its first program change in any track.
std::vector<bool> keyboardChannels(const MidiFile& file) {
    std::vector<int> programs(channels, -1);
    for (const MidiTrack& track : file.tracks)
        for (const MidiEvent& event : track.events)
            if (event.kind == MidiEventKind::channel && event.command() == programChange) {
                int& program = programs[static_cast<std::size_t>(event.channel())];
                if (program < 0)
                    program = event.data1;
            }
    std::vector<bool> keyboard;
    for (int program : programs)
        keyboard.push_back(program <= lastKeyboardProgram);
    return keyboard;
}

} // namespace

void extractNotes(const MidiFile& file, Performance& performance) {
    std::map<SourceKey, std::vector<PerformedNote>> sources;
    for (std::size_t t = 0; t < file.tracks.size(); ++t)
        TrackNotes(static_cast<int>(t), file.format == 0).read(file.tracks[t], sources);

    performance.ticksPerQuarter = file.ticksPerQuarter;
    const std::vector<bool> keyboard = keyboardChannels(file);
    for (auto& [key, notes] : sources) {
        if (notes.empty())
            continue;
        const int part = static_cast<int>(performance.parts.size());
        Part info;
        info.track = key.track;
        info.drums = key.drums;
        info.keyboard = !key.drums && std::all_of(notes.begin(), notes.end(), [&](const PerformedNote& note) {
            return keyboard[static_cast<std::size_t>(note.channel)];
        });
        info.name =
            file.format == 0 ? std::string() : trackName(file.tracks[static_cast<std::size_t>(key.track)]);
        performance.parts.push_back(info);
        cutOverlaps(notes);
        std::sort(notes.begin(), notes.end(), [](const PerformedNote& a, const PerformedNote& b) {
            return std::tie(a.onTick, a.pitch) < std::tie(b.onTick, b.pitch);
        });
        for (PerformedNote& note : notes) {
            note.part = part;
            performance.endTick = std::max(performance.endTick, note.offTick);
            performance.notes.push_back(note);
        }
    }
    // The first track names the piece when it is the only one or holds no notes of its own.
    const bool firstTrackPlays = !performance.parts.empty() && performance.parts.front().track == 0;
    if (file.format == 0 || !firstTrackPlays)
        performance.title = trackName(file.tracks.front());
}

} // namespace plim
