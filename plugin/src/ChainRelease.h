#pragma once

#include <utility>

namespace kelvane {

// Detaches and frees the nodes behind node one at a time, so that a long chain of nodes that own
// their successor through `next` cannot exhaust the stack. Node itself stays alive.
template <typename Node> void releaseChainBehind(Node& node) {
    auto rest = std::move(node.next);
    while (rest) {
        rest = std::move(rest->next);
    }
}

} // namespace kelvane
