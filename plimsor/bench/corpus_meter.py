#!/usr/bin/python3
"""Meter benchmark on real scores: how well tandrel finds the bar lines and meters of the Corelli trio
sonatas of the MuseData corpus from a MIDI rendering that has no meter events.

For every movement (corelli-opXnNN-MM-pKK.msd, parts KK) it converts each part with vostrel, joins the
parts' sequences into one GUIDO score, renders that score to a deadpan MIDI file through the GUIDO engine
(gmn2midi.mjs: notes only, no time signatures), converts the MIDI file with tandrel and compares the bar
lines and meters tandrel writes with the score's, after aligning the notes like evaluate.py: bar F1 over
the measure starts within the music, measure length (the share of the score's measures that start a
measure of the same length) and meter (the same, in the same meter).

The score's bar lines are read from the first sequence of the joined GUIDO text. vostrel writes MuseData's
common time (T:1/1) as \\meter<"C"> and its alla breve (T:0/0) as \\meter<"C/">; they count as 4/4 and 2/2
here, as does a movement with no meter at all.

usage: corpus_meter.py --tandrel PATH --vostrel PATH [--corpus DIR] [--tools DIR] [--engine-dir DIR]
                       [--work DIR] [--json]
"""
import argparse
import collections
import glob
import os
import re
import statistics
import subprocess
import sys
from fractions import Fraction

import gmnscore
import meter
import shared_data

HERE = os.path.dirname(os.path.abspath(__file__))
WRITTEN_METERS = {"C": (4, 4), "C/": (2, 2)}
NO_METER = (2, 2)

TOKEN = re.compile(r"""\s*(?:
    (?P<comment>%[^\n]*|\(\*.*?\*\))
  | (?P<tag>\\(?P<name>[A-Za-z]+)(?::\d+)?(?P<args><[^>]*>)?(?P<range>\s*\()?)
  | (?P<event>(?:empty|_|(?P<step>[a-h])(?P<acc>[#&]*)(?P<octave>-?\d+)?)(?P<dur>\*\d+/\d+|/\d+|\*\d+)?(?P<dots>\.*))
  | (?P<sym>[\[\]{},|()])
)""", re.X | re.S)


def read_score(path):
    """A GUIDO file written by vostrel in the score form of evaluate.py: its notes (tied ones merged,
    spelled, one voice per sequence), the measures of its first sequence (start, length, meter) and its
    keys; and the onsets of the first sequence's notes, tied ones too."""
    text = open(path, encoding="latin1").read()
    pos, seq, t, base, octave = 0, -1, Fraction(0), Fraction(1), 1
    starts, meters, keys, onsets, notes, chord = [Fraction(0)], [], [], [], [], None
    ties, tied, in_sequence = 0, {}, False
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            if text[pos:].strip():
                raise RuntimeError(f"{path}: cannot read at offset {pos}: {text[pos:pos + 30]!r}")
            break
        pos = m.end()
        sym, name = m.group("sym"), m.group("name")
        if sym in ("[", "]"):
            in_sequence = sym == "["
            if in_sequence:
                seq, t, base, octave, ties, tied = seq + 1, Fraction(0), Fraction(1), 1, 0, {}
        elif sym == "{" and in_sequence:
            chord = t
        elif sym == "}" and chord is not None:
            chord = None
        elif sym == "|" and seq == 0:
            starts.append(t)
        elif name in ("tieBegin", "tieEnd"):
            ties += 1 if name == "tieBegin" else -1
            tied = tied if ties else {}
        elif name == "meter" and seq == 0:
            written = re.search(r'"([^"]*)"', m.group("args")).group(1)
            num, _, den = written.partition("/")
            meters.append((t, WRITTEN_METERS.get(written) or (int(num), int(den))))
        elif name == "key" and seq == 0:
            keys.append((t, int(m.group("args").strip("<>"))))
        elif m.group("event"):
            base = gmnscore.duration(m.group("dur")) if m.group("dur") else base
            value = base * (2 - Fraction(1, 2 ** len(m.group("dots"))))
            onset = t if chord is None else chord
            t = t + value if chord is None else max(t, chord + value)
            if m.group("step"):
                octave = int(m.group("octave")) if m.group("octave") else octave
                step = "cdefgab".index(m.group("step").replace("h", "b"))
                alter = m.group("acc").count("#") - m.group("acc").count("&")
                midi = gmnscore.SEMI[step] + alter + 12 * (octave + 4)
                if seq == 0:
                    onsets.append(onset)
                held = tied.get(midi)
                if ties and held is not None and held["onset"] + held["dur"] == onset:
                    held["dur"] += value
                    note = held
                else:
                    note = dict(onset=onset, dur=value, midi=midi, step="CDEFGAB"[step], alter=alter,
                                voice=(0, 1, seq), grace=False)
                    notes.append(note)
                if ties:
                    tied[midi] = note
    starts.append(t)
    bars = [(start, end - start, meter_at(meters, start)) for start, end in zip(starts, starts[1:]) if end > start]
    return dict(notes=notes, bars=bars, keys=keys, onsets=onsets)


def meter_at(meters, t):
    current = NO_METER
    for start, sig in meters:
        if start <= t:
            current = sig
    return current


def movements(corpus):
    parts = collections.defaultdict(list)
    for path in sorted(glob.glob(os.path.join(corpus, "corelli-*-p*.msd"))):
        parts[re.sub(r"-p\d+\.msd$", "", os.path.basename(path))].append(path)
    return parts


def join_parts(args, name, paths):
    """Converts every part with vostrel and writes their sequences as one GUIDO score."""
    sequences = []
    for path in paths:
        gmn = os.path.join(args.work, os.path.basename(path)[:-4] + ".gmn")
        log = gmn[:-4] + ".log"
        run = subprocess.run([args.vostrel, "--log", log, "pt-", "o" + gmn, path], capture_output=True)
        if run.returncode != 0:
            continue
        body = open(gmn, encoding="latin1").read().strip()
        body = body[body.index("{") + 1:body.rindex("}")].strip()
        if body:
            sequences.append(body)
    score = os.path.join(args.work, name + ".gmn")
    with open(score, "w", encoding="latin1") as out:
        out.write("{\n" + ",\n".join(sequences) + "\n}\n")
    return score


def measure_one(args, name, paths):
    sys.path.insert(0, os.path.join(args.tools, "midi-eval"))
    import evaluate

    score = join_parts(args, name, paths)
    rendered = os.path.join(args.work, name + ".mid")
    render = subprocess.run(["node", os.path.join(args.tools, "gmn2midi", "gmn2midi.mjs"), score, rendered],
                            cwd=args.engine_dir, capture_output=True, text=True)
    if render.returncode != 0:
        raise RuntimeError(f"{name}: gmn2midi failed: {render.stderr.strip()}")
    written = read_score(score)
    bars, onsets = written["bars"], written["onsets"]
    notes = evaluate.load(rendered)["notes"]
    first_track = min(n["voice"][0] for n in notes)
    first = {n["onset"] for n in notes if n["voice"][0] == first_track}
    if not first <= set(onsets):
        raise RuntimeError(f"{name}: the score's first sequence is not read as the engine renders it")
    estimate = os.path.join(args.work, name + ".tandrel.gmn")
    meter.convert(args.tandrel, args.settings, rendered, estimate)
    reference = dict(notes=notes, bars=bars)
    result = meter.compare(reference, gmnscore.parse(estimate), evaluate)
    result["written"] = meter.meter_text(bars)
    result["meters"] = len({sig for _, _, sig in bars})
    return result


def print_table(names, results):
    width = max(len(n) for n in names) + 2
    print(f"{'movement':<{width}}{'score':>12}{'estimated':>12}{'bar F1':>8}{'length':>8}{'meter':>7}")
    for name, r in zip(names, results):
        print(f"{name:<{width}}{r['written']:>12}{r['estimated']:>12}{r['bar_f1']:>8.3f}"
              f"{r['length_acc']:>8.3f}{r['meter_acc']:>7.3f}")
    single = [r for r in results if r["meters"] == 1]
    right = sum(r["bar_f1"] == 1 for r in single)
    print(f"one meter: {len(single)} movements, {right} with every bar line right; means: "
          f"bar F1 {statistics.mean(r['bar_f1'] for r in single):.3f}, "
          f"length {statistics.mean(r['length_acc'] for r in single):.3f}, "
          f"meter {statistics.mean(r['meter_acc'] for r in single):.3f}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tandrel", required=True)
    p.add_argument("--vostrel", required=True)
    p.add_argument("--corpus", default=shared_data.shared("corpus", "musedata", "parts"))
    p.add_argument("--tools", default=shared_data.shared("tools"))
    p.add_argument("--engine-dir", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    p.add_argument("--work", default=None)
    p.add_argument("--json", action="store_true")
    args = p.parse_args()
    meter.prepare_work(args, "plimsor-corpus-meter-")
    parts = movements(args.corpus)
    names = sorted(parts)
    meter.measure_all(args, measure_one, names, [[parts[n] for n in names]], print_table)


if __name__ == "__main__":
    main()
