#pragma once

namespace vostrel {

// Musical context known while the document is written; one per run, not reset between subtracks.
// Attributes records update it, note records read the divisions per quarter note from it.
struct WriteContext {
    int staves = 1;
    // Divisions per quarter note; 0 or less means not defined.
    int divisions = -1;
};

} // namespace vostrel
