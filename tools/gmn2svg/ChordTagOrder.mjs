// The GUIDO engine (1.7.82) reads memory it does not own while laying out a chord in which a tag that
// is not a range tag (\stemsUp, \fermata, \text<...>, ...) stands after the start or end of a range
// (\tieBegin, \slurEnd, \beamBegin, ...) inside the same chord, as in
//
//   { \tieBegin:17 \stemsDown c*1/2 \tieBegin:18 ,e }
//
// It then fails ("memory access out of bounds", or the assertion in GRVoiceManager::DoBreak when such
// a chord stands near a line break of a score), or draws from whatever the memory held. The same tags
// at the front of the chord mean the same music and lay out well:
//
//   { \stemsDown \tieBegin:17 c*1/2 \tieBegin:18 ,e }
//
// chordTagsInFront makes that move in a copy of the text that is only drawn.

// A range's start or end: \tieBegin, \tieBegin:3, \slurEnd:12, \crescBegin, ...
const RANGE_TAG = /^\\[A-Za-z]+(Begin|End)(:\d+)?$/;

// The places of the text's chords and of the tags inside them, skipping comments and quoted texts.
function chordsOf(text) {
    const chords = [];
    let sequenceDepth = 0;
    let chord = null;
    let i = 0;
    while (i < text.length) {
        const c = text[i];
        if (c === "%") {
            i = lineEnd(text, i);
            continue;
        }
        if (c === "(" && text[i + 1] === "*") {
            i = blockCommentEnd(text, i);
            continue;
        }
        if (c === "[") sequenceDepth++;
        else if (c === "]") sequenceDepth = Math.max(0, sequenceDepth - 1);
        else if (c === "{" && sequenceDepth > 0) chord = { open: i, tags: [], rangeTag: false };
        else if (c === "}" && chord) {
            chord.close = i;
            chords.push(chord);
            chord = null;
        } else if (c === "(" && chord) chord.tags = null; // a range with its notes in parentheses: left as written
        else if (c === "\\") {
            const end = tagEnd(text, i);
            if (chord && chord.tags) chord.tags.push({ start: i, end, range: RANGE_TAG.test(text.slice(i, end)) });
            i = end;
            continue;
        }
        i++;
    }
    return chords.filter((c) => c.tags);
}

function lineEnd(text, i) {
    const end = text.indexOf("\n", i);
    return end < 0 ? text.length : end;
}

function blockCommentEnd(text, i) {
    const end = text.indexOf("*)", i + 2);
    return end < 0 ? text.length : end + 2;
}

// The end of the tag that starts at i: its name, an optional ":id" and optional "<parameters>", whose
// quoted texts may hold any character.
function tagEnd(text, i) {
    let end = i + 1;
    while (end < text.length && /[A-Za-z0-9_]/.test(text[end])) end++;
    if (text[end] === ":") {
        end++;
        while (end < text.length && /\d/.test(text[end])) end++;
    }
    let j = end;
    while (j < text.length && /[ \t\r\n]/.test(text[j])) j++;
    if (text[j] !== "<") return end;
    for (j++; j < text.length && text[j] !== ">"; j++) {
        if (text[j] === '"') {
            for (j++; j < text.length && text[j] !== '"'; j++)
                if (text[j] === "\\") j++;
        }
    }
    return Math.min(j + 1, text.length);
}

// The tags of a chord that stand after a range tag and are not range tags themselves.
function misplacedTags(chord) {
    const firstRange = chord.tags.findIndex((tag) => tag.range);
    return firstRange < 0 ? [] : chord.tags.slice(firstRange + 1).filter((tag) => !tag.range);
}

// The chord with the misplaced tags moved to its front, in their order.
function reorderedChord(text, chord, moved) {
    let rest = "";
    let from = chord.open + 1;
    for (const tag of moved) {
        rest += text.slice(from, tag.start).replace(/[ \t]+$/, "");
        from = tag.end;
    }
    rest += text.slice(from, chord.close);
    return "{ " + moved.map((tag) => text.slice(tag.start, tag.end)).join(" ") + " " + rest.replace(/^[ \t]+/, "") + "}";
}

// The text with every chord's misplaced tags moved to the chord's front, and how many chords changed.
export function chordTagsInFront(text) {
    let result = "";
    let from = 0;
    let changed = 0;
    for (const chord of chordsOf(text)) {
        const moved = misplacedTags(chord);
        if (moved.length === 0) continue;
        result += text.slice(from, chord.open) + reorderedChord(text, chord, moved);
        from = chord.close + 1;
        changed++;
    }
    return { text: changed === 0 ? text : result + text.slice(from), changed };
}
