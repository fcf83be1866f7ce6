#include "MidiEvents.h"

#include <algorithm>
#include <array>

namespace plim {

namespace {

template <typename Event> void sortByTick(std::vector<Event>& events) {
    // Stable, because the events arrive track by track and that order has to survive among equal
    // ticks.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
}

} // namespace

void collectMetaEvents(const MidiFile& file, Performance& performance) {
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        for (const MidiEvent& event : file.tracks[t].events) {
            if (event.kind != MidiEventKind::meta)
                continue;
            const auto& p = event.payload;
            if (event.metaType == meta::tempo)
                performance.tempos.push_back(
                    {event.tick, (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]});
            else if (event.metaType == meta::timeSignature)
                performance.timeSignatures.push_back({event.tick, p[0], 1 << p[1]});
            else if (event.metaType == meta::keySignature)
                performance.keySignatures.push_back({event.tick, static_cast<std::int8_t>(p[0])});
        }
    }
    sortByTick(performance.tempos);
    sortByTick(performance.timeSignatures);
    sortByTick(performance.keySignatures);
}

void collectPedalChanges(const MidiFile& file, Performance& performance) {
    constexpr int controlChange = 0xB0;
    constexpr int sustainPedal = 64;
    for (const MidiTrack& track : file.tracks) {
        std::array<bool, 16> down{};
        for (const MidiEvent& event : track.events) {
            if (event.kind != MidiEventKind::channel || event.command() != controlChange ||
                event.data1 != sustainPedal)
                continue;
            const bool now = event.data2 >= 64;
            bool& before = down[static_cast<std::size_t>(event.channel())];
            if (now != before)
                performance.pedalChanges.push_back(event.tick);
            before = now;
        }
    }
    std::sort(performance.pedalChanges.begin(), performance.pedalChanges.end());
}

std::string trackName(const MidiTrack& track) {
    for (const MidiEvent& event : track.events) {
        if (event.kind != MidiEventKind::meta || event.metaType != meta::trackName)
            continue;
        std::string name;
        for (std::uint8_t c : event.payload)
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
                name.push_back(static_cast<char>(c));
        const auto first = name.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        return name.substr(first, name.find_last_not_of(' ') - first + 1);
    }
    return {};
}

double quarterBpm(std::uint32_t microsPerQuarter) {
    // 500000 microseconds to the quarter give 120.
    return 60000000.0 / microsPerQuarter;
}

} // namespace plim
