#include "VoiceLayers.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace kelvane::host {

namespace {

constexpr int noVoice = -1;
constexpr int mostAtOnce = 2;

// The most entries of one measure that sound at the same time (grace notes take no time).
int mostSoundingAtOnce(const std::vector<Entry>& entries) {
    struct Edge {
        Fraction at;
        int change; // +1 where an entry begins, -1 where it ends
    };
    std::vector<Edge> edges;
    for (const Entry& entry : entries) {
        if (!entry.grace) {
            edges.push_back({entry.start, 1});
            edges.push_back({*sum(entry.start, entry.played), -1});
        }
    }
    // At one time, entries end before others begin.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return isBefore(a.at, b.at) || (!isBefore(b.at, a.at) && a.change < b.change);
    });
    int sounding = 0;
    int most = 0;
    for (const Edge& edge : edges) {
        sounding += edge.change;
        most = std::max(most, sounding);
    }
    return most;
}

class StaffLayers {
public:
    StaffLayers(std::map<int, Layer>& voices, long& leftOutNotes)
        : voices_(voices), leftOutNotes_(leftOutNotes) {}

    std::array<Layer, layerCount> run(std::size_t measureCount) {
        for (std::size_t measure = 0; measure < measureCount; ++measure) {
            assignMeasure(measure);
        }
        return std::move(layers_);
    }

private:
    void assignMeasure(std::size_t measure) {
        std::vector<int> present;
        for (const auto& [voice, layer] : voices_) {
            if (measure < layer.size() && !layer[measure].empty()) {
                present.push_back(voice);
            }
        }
        std::array<int, layerCount> owner;
        owner.fill(noVoice);
        std::vector<int> waiting;
        for (int voice : present) {
            const auto kept = layerOf_.find(voice);
            if (kept != layerOf_.end() && owner[kept->second] == noVoice) {
                owner[kept->second] = voice;
            } else {
                waiting.push_back(voice);
            }
        }
        std::vector<int> homeless;
        for (int voice : waiting) {
            const int layer = freeLayer(owner);
            if (layer == noVoice) {
                homeless.push_back(voice);
                continue;
            }
            owner[layer] = voice;
            for (auto it = layerOf_.begin(); it != layerOf_.end();) {
                it = it->second == layer ? layerOf_.erase(it) : std::next(it);
            }
            layerOf_[voice] = layer;
        }
        for (int layer = 0; layer < layerCount; ++layer) {
            if (owner[layer] != noVoice) {
                moveInto(layer, measure, owner[layer]);
            }
        }
        for (int voice : homeless) {
            share(measure, voice);
        }
    }

    // The lowest free layer that no voice absent from this measure holds, else the lowest free one.
    int freeLayer(const std::array<int, layerCount>& owner) const {
        int fallback = noVoice;
        for (int layer = 0; layer < layerCount; ++layer) {
            if (owner[layer] != noVoice) {
                continue;
            }
            const bool held = std::any_of(layerOf_.begin(), layerOf_.end(),
                                          [layer](const auto& kept) { return kept.second == layer; });
            if (!held) {
                return layer;
            }
            fallback = fallback == noVoice ? layer : fallback;
        }
        return fallback;
    }

    void moveInto(int layer, std::size_t measure, int voice) {
        Layer& target = layers_[layer];
        if (target.size() <= measure) {
            target.resize(measure + 1);
        }
        std::vector<Entry>& entries = voices_[voice][measure];
        std::move(entries.begin(), entries.end(), std::back_inserter(target[measure]));
        entries.clear();
    }

    void share(std::size_t measure, int voice) {
        const std::vector<Entry>& entries = voices_[voice][measure];
        int best = noVoice;
        int bestAtOnce = mostAtOnce + 1;
        for (int layer = 0; layer < layerCount; ++layer) {
            std::vector<Entry> together = layers_[layer][measure];
            together.insert(together.end(), entries.begin(), entries.end());
            const int atOnce = mostSoundingAtOnce(together);
            if (atOnce < bestAtOnce) {
                best = layer;
                bestAtOnce = atOnce;
            }
        }
        if (best == noVoice) {
            for (const Entry& entry : entries) {
                leftOutNotes_ += static_cast<long>(entry.notes.size());
            }
            voices_[voice][measure].clear();
            return;
        }
        moveInto(best, measure, voice);
    }

    std::map<int, Layer>& voices_;
    long& leftOutNotes_;
    std::array<Layer, layerCount> layers_;
    std::map<int, int> layerOf_; // the layer each voice had when last it sounded, while no other took it
};

} // namespace

std::array<Layer, layerCount> assignLayers(std::map<int, Layer>& voices, std::size_t measureCount,
                                           long& leftOutNotes) {
    return StaffLayers(voices, leftOutNotes).run(measureCount);
}

} // namespace kelvane::host
