#pragma once

namespace vostrel {

class EditionMarks;

// Musical context known while the document is written; one per run, not reset between subtracks.
// Attributes records update it, note records read the divisions per quarter note from it.
struct WriteContext {
    int staves = 1;
    // Divisions per quarter note; 0 or less means not defined.
    int divisions = -1;
    // The marks of the edition beside the notes, when the run writes them; null otherwise. Owned by
    // the run.
    const EditionMarks* editionMarks = nullptr;
};

} // namespace vostrel
