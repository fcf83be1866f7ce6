#pragma once

namespace vostrel {

class RecordList;
class SubtrackTable;

// The conversion phase, subtrack by subtrack in table order: tie and slur ids counted across the
// document, grace and cue groups marked and the beam change of every note worked out.
void convertSubtracks(SubtrackTable& subtracks);

// Numbers the ties of a subtrack from id on: a tie runs from the first note with a tie mark to the
// next note of the same pitch spelling without one. Returns the next free id.
int assignTieIds(RecordList& subtrack, int id);

// Numbers the slurs of the four slur slots from id on, warning about slurs begun twice, ended while
// not open, or left open. Returns the next free id.
int assignSlurIds(RecordList& subtrack, int id);

// Marks each run of cue notes (grace notes) as a group: begin, part, end, or single.
void markCueGroups(RecordList& subtrack);
void markGraceGroups(RecordList& subtrack);

// Works out how many beams each note opens (positive) or closes (negative), warning where the beam
// codes do not add up. The further tones of a chord carry no beam codes and take no part.
void computeBeamDeltas(RecordList& subtrack);

} // namespace vostrel
