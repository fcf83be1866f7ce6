// The drawing copy's rewrite of chords on which the GUIDO engine's layout fails: the tags that follow
// a range's start or end inside a chord move to the chord's front; everything else stays as written.
import assert from "node:assert/strict";
import { test } from "node:test";
import { chordTagsInFront } from "../gmn2svg/ChordTagOrder.mjs";

test("tags after a range tag inside a chord move to the chord's front, in their order", () => {
    const cases = [
        // vostrel's tied chords in the Beethoven viola part
        ["[ { \\tieBegin:17 \\stemsDown c*1/2 \\tieBegin:18 ,e } ]", "[ { \\stemsDown \\tieBegin:17 c*1/2 \\tieBegin:18 ,e } ]", 1],
        // after an end, on a later note of the chord, with parameters
        ["[ { c \\tieEnd:1, \\fermata \\text<\"x\"> e } ]", "[ { \\fermata \\text<\"x\"> c \\tieEnd:1, e } ]", 1],
        ["[ { \\slurBegin c, \\accent e } { \\beamEnd \\stemsUp g } ]", "[ { \\accent \\slurBegin c, e } { \\stemsUp \\beamEnd g } ]", 2],
        // a ">" or "}" inside a quoted parameter is part of the tag
        ["[ { \\tieBegin c, \\text<\"a}>b\"> e } ]", "[ { \\text<\"a}>b\"> \\tieBegin c, e } ]", 1],
    ];
    for (const [text, expected, changed] of cases) assert.deepEqual(chordTagsInFront(text), { text: expected, changed }, text);
});

test("texts without the construct stay byte for byte", () => {
    const unchanged = [
        "[ { \\stemsUp \\tieBegin:1 c, e } { c \\tieEnd:1, e } ]", // other tags already in front
        "[ \\tieBegin:1 \\stemsUp c \\tieEnd:1 c ]", // not in a chord
        "[ { \\tieBegin:1 \\slurBegin:2 c, e } ]", // range tags only
        "{ [ \\title<\"{ \\\\tieBegin \\\\stemsUp c }\"> c ] }", // inside a quoted text
        "% { \\tieBegin \\stemsUp c }\n[ (* { \\tieBegin \\stemsUp c } *) c ]", // inside comments
        "[ { \\tieBegin \\slur( c e ) } ]", // a range with its notes in parentheses
        "{ [ c ] , [ \\tieBegin \\stemsUp d ] }", // the braces of a score are no chord
    ];
    for (const text of unchanged) assert.deepEqual(chordTagsInFront(text), { text, changed: 0 }, text);
});
