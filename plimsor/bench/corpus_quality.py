#!/usr/bin/python3
"""Quality benchmark on real scores: every column of the pairs' quality table, measured on the Corelli
trio sonatas of the MuseData corpus, for tandrel and (with --musescore) for MuseScore 3 in the same run.

Each movement's parts are converted with vostrel and joined into one GUIDO score (as corpus_meter.py
does), which is the ground truth, and rendered to a deadpan MIDI file through the GUIDO engine. Three
versions of that file are converted: as a notation program exports it (the score's time and key
signatures added as meta events, an upbeat as a measure of its own length), without meta events (the
rendering itself), and humanised (perturb.py, seed 1). Every conversion is timed (the whole process) and
scored like evaluate.py: tandrel's GUIDO file read with gmnscore.py, MuseScore's MusicXML with notes.py.

usage: corpus_quality.py --tandrel PATH --vostrel PATH [--musescore PATH] [--corpus DIR] [--tools DIR]
                         [--engine-dir DIR] [--work DIR] [--every N] [--json]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time
from fractions import Fraction

import mido

import corpus_meter
import gmnscore
import meter
import shared_data

VERSIONS = [("exported", "as exported"), ("nometa", "no meter/key events"), ("human", "humanised")]
COLUMNS = ["note_f1", "dur_acc", "bar_f1", "meter_acc", "key_acc", "spell_acc", "voice_f1", "seconds"]
HEAD = ["note F1", "duration", "bar F1", "meter", "key", "spelling", "voice F1", "s/file"]


def time_signature(length, sig):
    """The time signature of a measure `length` quarter notes long in meter `sig`: the meter itself, or
    for an upbeat its length in the meter's unit (or a finer one)."""
    num, den = sig
    while length * den / 4 != int(length * den / 4):
        den *= 2
    return int(length * den / 4), den


def with_meta_events(rendered, score, path):
    """The rendering with the score's time and key signatures in its first track, as exported."""
    midi = mido.MidiFile(rendered)
    ppq = midi.ticks_per_beat
    events = []
    previous = None
    for start, length, sig in score["bars"]:
        full = Fraction(4 * sig[0], sig[1])
        written = time_signature(length, sig) if start == 0 and length < full else sig
        if written != previous:
            events.append((int(start * ppq), mido.MetaMessage("time_signature", numerator=written[0],
                                                              denominator=written[1])))
            previous = written
    for start, fifths in score["keys"]:
        name = mido.midifiles.meta._key_signature_decode[(fifths, 0)]
        events.append((int(start * ppq), mido.MetaMessage("key_signature", key=name)))
    track, t = midi.tracks[0], 0
    timed = []
    for msg in track:
        t += msg.time
        timed.append((t, msg))
    timed += events
    timed.sort(key=lambda e: (e[0], not e[1].is_meta))
    midi.tracks[0] = mido.MidiTrack()
    last = 0
    for t, msg in timed:
        midi.tracks[0].append(msg.copy(time=t - last))
        last = t
    midi.save(path)


def timed_run(command, env=None):
    start = time.perf_counter()
    run = subprocess.run(command, capture_output=True, text=True, env=env)
    return run, time.perf_counter() - start


def score_against(evaluate, score, estimate):
    """evaluate.py's figures for `estimate` (a score dict) against the score."""
    original = evaluate.load
    evaluate.load = lambda which, snap=False: score if which == "gt" else estimate
    try:
        return evaluate.evaluate("gt", "out")
    finally:
        evaluate.load = original


def measure_one(args, name, paths):
    sys.path.insert(0, os.path.join(args.tools, "midi-eval"))
    import evaluate
    import notes

    joined = corpus_meter.join_parts(args, name, paths)
    stem = os.path.join(args.work, name)
    render = subprocess.run(["node", os.path.join(args.tools, "gmn2midi", "gmn2midi.mjs"), joined,
                             stem + ".nometa.mid"], cwd=args.engine_dir, capture_output=True, text=True)
    if render.returncode != 0:
        raise RuntimeError(f"{name}: gmn2midi failed: {render.stderr.strip()}")
    score = corpus_meter.read_score(joined)
    with_meta_events(stem + ".nometa.mid", score, stem + ".exported.mid")
    perturb = os.path.join(args.tools, "midi-eval", "perturb.py")
    subprocess.run(["/usr/bin/python3", perturb, stem + ".nometa.mid", stem + ".human.mid", "human", "1"],
                   check=True)
    result = {}
    for version, _ in VERSIONS:
        midi = f"{stem}.{version}.mid"
        gmn = f"{stem}.{version}.gmn"
        run, seconds = timed_run([args.tandrel, args.settings, midi, gmn])
        if run.returncode != 0:
            raise RuntimeError(f"{midi}: tandrel failed: {run.stderr.strip()}")
        result[f"tandrel.{version}"] = dict(score_against(evaluate, score, gmnscore.parse(gmn)), seconds=seconds)
        if args.musescore:
            musicxml = f"{stem}.{version}.musicxml"
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            run, seconds = timed_run([args.musescore, "-o", musicxml, midi], env)
            if not os.path.exists(musicxml):
                raise RuntimeError(f"{midi}: MuseScore failed: {run.stderr.strip()[-300:]}")
            result[f"musescore.{version}"] = dict(score_against(evaluate, score, notes.load(musicxml)),
                                                 seconds=seconds)
    return result


def cell(value):
    return "-" if value is None else f"{value:.3f}"


def print_table(names, results):
    converters = ["tandrel"] + (["musescore"] if "musescore.nometa" in results[0] else [])
    print(f"{len(names)} movements")
    print(f"{'condition':<34}" + "".join(f"{h:>10}" for h in HEAD))
    for version, label in VERSIONS:
        for converter in converters:
            rows = [r[f"{converter}.{version}"] for r in results]
            means = [statistics.mean(row[c] for row in rows if row.get(c) is not None) for c in COLUMNS]
            print(f"{label + ': ' + converter:<34}" + "".join(f"{cell(m):>10}" for m in means))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tandrel", required=True)
    p.add_argument("--vostrel", required=True)
    p.add_argument("--musescore", default=None)
    p.add_argument("--corpus", default=shared_data.shared("corpus", "musedata", "parts"))
    p.add_argument("--tools", default=shared_data.shared("tools"))
    p.add_argument("--engine-dir", default=os.path.normpath(os.path.join(corpus_meter.HERE, "..", "..")))
    p.add_argument("--work", default=None)
    p.add_argument("--every", type=int, default=1, help="every Nth movement only (a quick subset)")
    p.add_argument("--json", action="store_true")
    args = p.parse_args()
    meter.prepare_work(args, "plimsor-corpus-quality-")
    parts = corpus_meter.movements(args.corpus)
    names = sorted(parts)[::args.every]
    meter.measure_all(args, measure_one, names, [[parts[n] for n in names]], print_table)


if __name__ == "__main__":
    main()
