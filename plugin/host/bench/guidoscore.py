#!/usr/bin/python3
"""Reads a GUIDO file written by the kelvane plug-in into the score form of the shared scoring tools
(midi-eval/notes.py: notes with onset, length, pitch, spelling and voice; bars with their meters;
keys), so that evaluate.py can score spelling, bar lines, meters, keys and voices, which the
engine-rendered MIDI file does not carry.

Understands what the plug-in writes: sequences of notes, chords, rests and "empty" events,
\\tieBegin:N before a note / \\tieEnd:N after one (the notes of key number N from the one to the
other are one note), \\grace( ),
\\beam( ), \\lyrics<...>( ), \\key, \\meter, \\staff and '|' bar lines (taken from the first sequence).
A voice is a sequence of the file.
Usage: guidoscore.py GT.musicxml OUT.gmn  (prints evaluate.py's figures for OUT.gmn)"""
import re
import sys
from fractions import Fraction as F

STEPS = "cdefgab"
SEMI = [0, 2, 4, 5, 7, 9, 11]
MAJOR_FIFTHS = {"C": 0, "G": 1, "D": 2, "A": 3, "E": 4, "B": 5, "F": -1}
TOKEN = re.compile(r"""\s*(?:
    (?P<comment>\(\*.*?\*\))
  | (?P<tag>\\(?P<name>[A-Za-z]+)(?::(?P<id>\d+))?(?P<args><(?:"[^"]*"|[^>"])*>)?(?P<range>\s*\()?)
  | (?P<note>(?P<step>[a-h])(?P<acc>[#&]*)(?P<oct>-?\d+)(?P<dur>\*\d+/\d+|/\d+|\*\d+))
  | (?P<rest>(?:_|empty)(?P<rdur>\*\d+/\d+|/\d+|\*\d+))
  | (?P<sym>[\[\]{},|()])
)""", re.X | re.S)


def duration(text):
    """A GUIDO duration suffix in quarter notes."""
    if text.startswith("/"):
        return F(4, int(text[1:]))
    if "/" in text:
        n, d = text[1:].split("/")
        return F(4 * int(n), int(d))
    return F(4 * int(text[1:]))


def fifths(name):
    """Fifths of a GUIDO key name ("B&" major, "f#" minor)."""
    letter, accidentals = name[0], name[1:]
    count = MAJOR_FIFTHS[letter.upper()] + 7 * (accidentals.count("#") - accidentals.count("&"))
    return count - 3 if letter.islower() else count


class Reader:
    def __init__(self):
        self.notes, self.bars, self.keys, self.meters = [], [], [], []
        self.seq = -1

    def parse(self, text, path):
        pos = 0
        while pos < len(text):
            m = TOKEN.match(text, pos)
            if not m:
                if text[pos:].strip() == "":
                    break
                raise SystemExit(f"{path}: cannot read at offset {pos}: {text[pos:pos + 30]!r}")
            pos = m.end()
            if m.group("tag"):
                self.tag(m)
            elif m.group("note"):
                self.note(m)
            elif m.group("rest"):
                if self.chord is None:
                    self.t += duration(m.group("rdur"))
            elif m.group("sym"):
                self.symbol(m.group("sym"))
        return dict(notes=self.notes, bars=self.bar_list(), keys=self.keys)

    def tag(self, m):
        name, args = m.group("name"), m.group("args") or ""
        if m.group("range"):
            self.ranges.append(name)
        if name == "tieBegin":
            self.pending_ties.add(int(m.group("id")))
        elif name == "tieEnd":
            # The end tag follows the note that ends the tie.
            self.open_ties.pop(int(m.group("id")), None)
        elif name == "key" and self.seq == 0:
            self.keys.append((self.t, fifths(args.strip('<>"'))))
        elif name == "meter" and self.seq == 0:
            num, den = re.search(r'"(\d+)/(\d+)"', args).groups()
            self.meters.append((self.t, (int(num), int(den))))

    def symbol(self, sym):
        if sym == "[":
            self.seq += 1
            self.t, self.ranges, self.chord, self.open_ties = F(0), [], None, {}
            self.pending_ties = set()
            if self.seq == 0:
                self.bar_starts = [F(0)]
        elif sym == "]" and self.seq == 0:
            self.bar_starts.append(self.t)
        elif sym == "{":
            self.chord = []
        elif sym == "}":
            self.t += max(n["dur"] for n in self.chord) if self.chord else 0
            self.chord = None
        elif sym == "(":
            self.ranges.append("")
        elif sym == ")":
            self.ranges.pop()
        elif sym == "|" and self.seq == 0:
            self.bar_starts.append(self.t)

    def note(self, m):
        step = STEPS.index(m.group("step").replace("h", "b"))
        alter = m.group("acc").count("#") - m.group("acc").count("&")
        octave = int(m.group("oct"))
        grace = "grace" in self.ranges
        midi = SEMI[step] + alter + 12 * (octave + 4)
        n = dict(onset=self.t, dur=F(0) if grace else duration(m.group("dur")), midi=midi,
                 step=STEPS[step].upper(), alter=alter, voice=(0, 1, self.seq), grace=grace)
        if self.chord is not None:
            self.chord.append(n)
        elif not grace:
            self.t += n["dur"]
        # A tie joins the notes of its key number from the begin tag to the end tag.
        before = self.open_ties.get(midi)
        if not grace and before is not None and before["onset"] + before["dur"] == n["onset"]:
            before["dur"] += n["dur"]
        else:
            self.notes.append(n)
            before = n
        if midi in self.pending_ties:
            self.open_ties[midi] = before
            self.pending_ties.discard(midi)

    def bar_list(self):
        starts = sorted(set(self.bar_starts))
        bars = []
        for a, b in zip(starts, starts[1:]):
            sig = (4, 4)
            for mt, ms in self.meters:
                if mt <= a:
                    sig = ms
            bars.append((a, b - a, sig))
        return bars


def parse(path):
    with open(path, encoding="latin1") as file:
        return Reader().parse(file.read(), path)


if __name__ == "__main__":
    import os
    sys.path.insert(0, os.path.join(os.environ.get("SHARED_TOOLS", ""), "midi-eval"))
    import evaluate
    original = evaluate.load
    evaluate.load = lambda p, snap=False: parse(p) if p.endswith(".gmn") else original(p, snap)
    r = evaluate.evaluate(sys.argv[1], sys.argv[2])
    print(" ".join(f"{k}={v}" for k, v in r.items()))
