#!/usr/bin/python3
"""Reads a GUIDO file written by plimsor into the score form of the MIDI scoring tools
(../../../shared/tools/midi-eval/notes.py), so that spelling, bar lines, meter, key and voices can be
scored as well; the engine-rendered MIDI file only carries onsets, lengths and pitches.

Understands what plimsor writes: sequences of notes, chords, rests, \\tie( ) ranges, \\grace( ) ranges,
\\meter, \\key and other tags, and '|' bar lines (taken from the first sequence).
Usage: gmnscore.py GT OUT.gmn [--snap-gt] [--show-differences]
  prints evaluate.py's figures for OUT.gmn; --show-differences lists the notes left unmatched and the
  matched notes written with another length or spelling."""
import re
import sys
from fractions import Fraction as F
import shared_data

STEPS = "cdefgab"
SEMI = [0, 2, 4, 5, 7, 9, 11]
TOKEN = re.compile(r"""\s*(?:
    (?P<tag>\\(?P<name>[A-Za-z]+)(?P<args><[^>]*>)?(?P<range>\s*\()?)
  | (?P<note>(?P<step>[a-h])(?P<acc>[#&]*)(?P<oct>-?\d+)(?P<dur>\*\d+/\d+|/\d+|\*\d+))
  | (?P<rest>_(?P<rdur>\*\d+/\d+|/\d+|\*\d+))
  | (?P<sym>[\[\]{},|()])
)""", re.X)


def duration(text):
    if text.startswith("/"):
        return F(4, int(text[1:]))
    if "/" in text:
        n, d = text[1:].split("/")
        return F(4 * int(n), int(d))
    return F(4 * int(text[1:]))


def parse(path):
    text = open(path, encoding="latin1").read()
    pos, seq = 0, -1
    notes, bars, keys, meters = [], [], [], []
    t = F(0)
    ranges = []
    chord = None
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            if text[pos:].strip() == "":
                break
            raise SystemExit(f"{path}: cannot read at offset {pos}: {text[pos:pos + 30]!r}")
        pos = m.end()
        if m.group("tag"):
            name, args = m.group("name"), m.group("args") or ""
            if m.group("range"):
                ranges.append(name)
            if seq == 0 and name == "key":
                keys.append((t, int(args.strip("<>"))))
            if seq == 0 and name == "meter":
                num, den = re.search(r'"(\d+)/(\d+)"', args).groups()
                meters.append((t, (int(num), int(den))))
            continue
        sym = m.group("sym")
        if sym == "[":
            seq += 1
            t, ranges, chord = F(0), [], None
            if seq == 0:
                bars.append(t)
        elif sym == "]" or sym == ",":
            pass
        elif sym == "{":
            chord = []
        elif sym == "}":
            t += max(n["dur"] for n in chord) if chord else 0
            chord = None
        elif sym == "(":
            ranges.append("")
        elif sym == ")":
            ranges.pop()
        elif sym == "|":
            if seq == 0:
                bars.append(t)
        elif m.group("rest"):
            if chord is None:
                t += duration(m.group("rdur"))
        elif m.group("note"):
            step = STEPS.index(m.group("step").replace("h", "b"))
            alter = m.group("acc").count("#") - m.group("acc").count("&")
            octave = int(m.group("oct"))
            grace = "grace" in ranges
            n = dict(onset=t, dur=F(0) if grace else duration(m.group("dur")),
                     midi=SEMI[step] + alter + 12 * (octave + 4), step=STEPS[step].upper(), alter=alter,
                     voice=(0, 1, seq), grace=grace, tied="tie" in ranges)
            if chord is not None:
                chord.append(n)
            elif not grace:
                t += n["dur"]
            notes.append(n)
    return dict(notes=merge_ties(notes), bars=bar_list(bars, meters), keys=keys)


def merge_ties(notes):
    """Notes inside one tie range, of one pitch and sequence, that follow each other, become one."""
    out, open_ = [], {}
    for n in notes:
        key = (n["voice"], n["midi"])
        prev = open_.get(key)
        if n["tied"] and prev is not None and prev["onset"] + prev["dur"] == n["onset"]:
            prev["dur"] += n["dur"]
            continue
        out.append(n)
        open_[key] = n if n["tied"] else None
    return out


def bar_list(starts, meters):
    starts = sorted(set(starts))
    result = []
    for a, b in zip(starts, starts[1:]):
        sig = (4, 4)
        for mt, ms in meters:
            if mt <= a:
                sig = ms
        result.append((a, b - a, sig))
    return result


if __name__ == "__main__":
    sys.path.insert(0, shared_data.shared("tools", "midi-eval"))
    import evaluate
    original = evaluate.load
    evaluate.load = lambda p, snap=False: parse(p) if p.endswith(".gmn") else original(p, snap)
    r = evaluate.evaluate(sys.argv[1], sys.argv[2], "--snap-gt" in sys.argv)
    print(" ".join(f"{k}={v}" for k, v in r.items()))
    if "--show-differences" in sys.argv:
        gt = [n for n in evaluate.load(sys.argv[1], "--snap-gt" in sys.argv)["notes"] if not n["grace"]]
        out = [n for n in parse(sys.argv[2])["notes"] if not n["grace"]]
        shift = F(r["shift"])
        pairs = evaluate.match(gt, out, shift)
        matched = {id(o) for _, o in pairs} | {id(g) for g, _ in pairs}
        rows = [(g["onset"], f"midi {g['midi']:3} voice {g['voice']}: not written") for g in gt if id(g) not in matched]
        rows += [(o["onset"] - shift, f"midi {o['midi']:3} voice {o['voice']}: written, not in the score")
                 for o in out if id(o) not in matched]
        for g, o in pairs:
            if g["dur"] != o["dur"]:
                rows.append((g["onset"], f"midi {g['midi']:3}: length {g['dur']} written {o['dur']}"))
            if g["step"] is not None and (g["step"], g["alter"]) != (o["step"], o["alter"]):
                rows.append((g["onset"], f"midi {g['midi']:3}: score {g['step']}{g['alter']:+d}, "
                                         f"written {o['step']}{o['alter']:+d}"))
        for onset, text in sorted(rows, key=lambda row: row[0]):
            print(f"  {float(onset):8.3f} {text}")
