#!/usr/bin/python3
"""Note F1 of a MIDI rendering at the rendering's own resolution, and the most that exact matching allows.

The GUIDO engine's rendering (gmn2midi.mjs) places every note on a tick of 1/2520 quarter, rounding its
exact onset to the nearest tick; evaluate.py compares exact onsets. Here the MusicXML's onsets are
rounded the same way before evaluate.py's alignment and matching, so a note that the GUIDO file places
exactly where the MusicXML does counts as found even where no tick holds its onset. The ceiling is the
note F1 that exact matching allows at most: one global shift puts on ticks at most the notes whose
onsets share one remainder modulo a tick, and an output with only those notes matched and nothing else
scores 2R/(1+R) with R their share.

usage: tick_note_f1.py MIDI_EVAL_DIR SCORE.(musicxml|mxl) RENDERING.mid   (prints one JSON object;
       MIDI_EVAL_DIR holds evaluate.py and notes.py)
"""
import json
import math
import sys
from collections import Counter
from fractions import Fraction

TICKS_PER_QUARTER = 2520


def on_tick(onset):
    """The onset rounded to the nearest tick, halves upwards, as the rendering rounds it."""
    return Fraction(math.floor(onset * TICKS_PER_QUARTER + Fraction(1, 2)), TICKS_PER_QUARTER)


def note_f1(gt, out, evaluate):
    shift = evaluate.align(gt, out)
    matched = len(evaluate.match(gt, out, shift))
    return 2 * matched / (len(gt) + len(out)) if gt or out else 0.0


def ceiling(gt):
    remainders = Counter((n["onset"] * TICKS_PER_QUARTER) % 1 for n in gt)
    share = remainders.most_common(1)[0][1] / len(gt)
    return 2 * share / (1 + share)


def main():
    tools, score, rendering = sys.argv[1:4]
    sys.path.insert(0, tools)
    import evaluate
    from notes import load
    gt = [n for n in load(score)["notes"] if not n["grace"]]
    out = [n for n in load(rendering)["notes"] if not n["grace"]]
    if not gt:
        print(json.dumps({}))
        return
    rounded = [dict(n, onset=on_tick(n["onset"])) for n in gt]
    print(json.dumps({"tick_note_f1": round(note_f1(rounded, out, evaluate), 4),
                      "exact_ceiling": round(ceiling(gt), 4)}))


if __name__ == "__main__":
    main()
