#!/usr/bin/python3
"""Meter benchmark: how well the bar lines and meters are estimated when a file has no time-signature
events, measured on the MIDI files that do have them.

For every MIDI file of the shared data that carries time-signature events (the real files and the pairs
as exported), it makes two copies with perturb.py: one without time- and key-signature events (nometa)
and one that also has humanised timing (human, seed 1). It converts the original and the copies with
tandrel and compares the bar lines and meters written for each copy with those written for the
original, where they come from the file's own events. Like evaluate.py, after aligning the notes of the
two scores: bar F1 over the measure starts within the music, and meter accuracy as the share of the
original's measures that also start a measure of the copy, in the same meter (and with --json the
share that start one of the same length).

abc2midi writes no upbeat: the abc pairs have their time signature at the start even where the tune
begins with an upbeat. For those files the upbeat read from the tune (the first bar line after it) is
given in UPBEATS and moves the original's bar lines.

usage: meter.py --tandrel PATH [--data DIR] [--tools DIR] [--work DIR] [--json]
"""
import argparse
import concurrent.futures
import glob
import json
import os
import statistics
import subprocess
import sys
import tempfile
from fractions import Fraction

import mido
import shared_data

HERE = os.path.dirname(os.path.abspath(__file__))
VERSIONS = [("nometa", "no meter/key events"), ("human", "jittered")]
# The first bar line of the abc pairs' tunes, in quarter notes (their MIDI files start a measure at 0).
UPBEATS = {"pairs/boys3.mid": Fraction(1, 2), "pairs/chinese1.mid": Fraction(1),
           "pairs/coleraine8.mid": Fraction(1, 2), "pairs/demo4.mid": Fraction(1)}


def has_time_signature(path):
    return any(msg.type == "time_signature" for track in mido.MidiFile(path).tracks for msg in track)


def inputs(data):
    pairs = [p for p in glob.glob(os.path.join(data, "pairs", "*.mid")) if p.count(".") == 1]
    return sorted(p for p in glob.glob(os.path.join(data, "real", "*.mid")) + pairs if has_time_signature(p))


def convert(tandrel, settings, midi, gmn):
    run = subprocess.run([tandrel, settings, midi, gmn], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"{midi}: tandrel failed: {run.stderr.strip()}")


def with_upbeat(bars, upbeat):
    """The bars of a one-meter score moved so that the first full measure starts at `upbeat`."""
    _, length, sig = bars[0]
    moved = [(Fraction(0), upbeat, sig)]
    while moved[-1][0] + moved[-1][1] < bars[-1][0] + bars[-1][1]:
        start = moved[-1][0] + moved[-1][1]
        moved.append((start, length, sig))
    return moved


def meter_text(bars):
    """The first full measure's meter, with the upbeat (the first measure, when shorter) after a '+'."""
    if not bars:
        return "-"
    _, length, (num, den) = bars[0]
    upbeat = f"+{float(length):g}" if len(bars) > 1 and length < Fraction(4 * num, den) else ""
    changes = len({sig for _, _, sig in bars})
    return f"{num}/{den}{upbeat}" + (f" ({changes} meters)" if changes > 1 else "")


def compare(reference, estimate, evaluate):
    """Bar F1 and meter accuracy of `estimate` against `reference`, after evaluate.py's alignment."""
    ref_notes = [n for n in reference["notes"] if not n["grace"]]
    est_notes = [n for n in estimate["notes"] if not n["grace"]]
    shift = evaluate.align(ref_notes, est_notes)
    end = max(n["onset"] + n["dur"] for n in ref_notes)
    ref_bars = {start: (length, sig) for start, length, sig in reference["bars"] if start < end}
    est_bars = {start - shift: (length, sig) for start, length, sig in estimate["bars"] if 0 <= start - shift < end}
    common = set(ref_bars) & set(est_bars)
    precision = len(common) / len(est_bars) if est_bars else 0
    recall = len(common) / len(ref_bars) if ref_bars else 0
    f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0.0

    def share(same):
        return round(sum(same(ref_bars[t], est_bars[t]) for t in common) / len(ref_bars), 4) if ref_bars else 0.0

    return dict(bar_f1=round(f1, 4), length_acc=share(lambda r, e: r[0] == e[0]),
                meter_acc=share(lambda r, e: r[1] == e[1]), estimated=meter_text(estimate["bars"]))


def measure_one(args, name):
    """Converts one file and its copies; returns the events' meter and each copy's figures."""
    sys.path[:0] = [HERE, os.path.join(args.tools, "midi-eval")]
    import evaluate
    import gmnscore

    midi = os.path.join(args.data, name)
    stem = os.path.join(args.work, os.path.basename(name)[:-4])
    convert(args.tandrel, args.settings, midi, stem + ".gmn")
    reference = gmnscore.parse(stem + ".gmn")
    if name in UPBEATS:
        reference["bars"] = with_upbeat(reference["bars"], UPBEATS[name])
    result = dict(events=meter_text(reference["bars"]))
    for version, _ in VERSIONS:
        copy = f"{stem}.{version}.mid"
        perturb = os.path.join(args.tools, "midi-eval", "perturb.py")
        subprocess.run(["/usr/bin/python3", perturb, midi, copy, version, "1"], check=True)
        convert(args.tandrel, args.settings, copy, copy[:-4] + ".gmn")
        result[version] = compare(reference, gmnscore.parse(copy[:-4] + ".gmn"), evaluate)
    return result


def print_table(names, results):
    width = max(len(n) for n in names) + 2
    head = "".join(f"{'estimated':>14}{'bar F1':>8}{'meter':>7}" for _ in VERSIONS)
    print(f"{'':<{width + 10}}" + "".join(f"{label:>29}" for _, label in VERSIONS))
    print(f"{'file':<{width}}{'events':>10}{head}")
    for name, r in zip(names, results):
        cells = "".join(f"{r[v]['estimated']:>14}{r[v]['bar_f1']:>8.3f}{r[v]['meter_acc']:>7.3f}" for v, _ in VERSIONS)
        print(f"{name:<{width}}{r['events']:>10}{cells}")
    for group in ("pairs", "real", ""):
        chosen = [r for n, r in zip(names, results) if n.startswith(group)]
        cells = ""
        for version, _ in VERSIONS:
            right = sum(r[version]["bar_f1"] == 1 and r[version]["meter_acc"] == 1 for r in chosen)
            cells += f"{str(right) + ' right':>14}{statistics.mean(r[version]['bar_f1'] for r in chosen):>8.3f}"
            cells += f"{statistics.mean(r[version]['meter_acc'] for r in chosen):>7.3f}"
        print(f"{'mean ' + (group or 'all') + f' ({len(chosen)})':<{width + 10}}{cells}")


def prepare_work(args, prefix):
    """Makes the work folder (a new temporary one unless --work names one) and in it an empty settings
    file, which means tandrel's defaults."""
    args.work = args.work or tempfile.mkdtemp(prefix=prefix)
    os.makedirs(args.work, exist_ok=True)
    args.settings = os.path.join(args.work, "defaults.ini")
    open(args.settings, "w").close()


def measure_all(args, measure, names, more, print_results):
    """Runs measure(args, name, *more) for every name, in parallel, and prints the results as JSON or
    with print_results."""
    with concurrent.futures.ProcessPoolExecutor(os.cpu_count() or 2) as pool:
        results = list(pool.map(measure, [args] * len(names), names, *more))
    if args.json:
        print(json.dumps(dict(zip(names, results)), indent=1))
    else:
        print_results(names, results)
        print(f"(files in {args.work})")


def run_on_shared_files(prefix, files, measure, print_results):
    """The command line of the benchmarks over the shared MIDI files: measures every file that
    files(data folder) lists and prints the results."""
    p = argparse.ArgumentParser()
    p.add_argument("--tandrel", required=True)
    p.add_argument("--data", default=shared_data.shared("midi"))
    p.add_argument("--tools", default=shared_data.shared("tools"))
    p.add_argument("--work", default=None)
    p.add_argument("--json", action="store_true")
    args = p.parse_args()
    prepare_work(args, prefix)
    names = [os.path.relpath(f, args.data) for f in files(args.data)]
    measure_all(args, measure, names, [], print_results)


def main():
    run_on_shared_files("plimsor-meter-", inputs, measure_one, print_table)


if __name__ == "__main__":
    main()
