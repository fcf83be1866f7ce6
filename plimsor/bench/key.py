#!/usr/bin/python3
"""Key benchmark: how well the key signatures are chosen when a file has no key-signature events,
measured on the MIDI files of the shared data that do have them (the real files and the pairs as
exported).

For every such file it makes a copy without time- and key-signature events (perturb.py nometa),
converts the original and the copy with tandrel and scores the copy's GUIDO file against the
original's, where the keys come from the file's own events, like evaluate.py: key accuracy is the
share of the original's measures whose key signature the copy also has in effect there, spelling the
share of matched notes spelled alike (the original is spelled in the key of its events).

usage: key.py --tandrel PATH [--data DIR] [--tools DIR] [--work DIR] [--json]
"""
import glob
import os
import statistics
import subprocess
import sys

import mido

import corpus_quality
import meter

HERE = os.path.dirname(os.path.abspath(__file__))


def has_key_signature(path):
    return any(msg.type == "key_signature" for track in mido.MidiFile(path).tracks for msg in track)


def inputs(data):
    pairs = [p for p in glob.glob(os.path.join(data, "pairs", "*.mid")) if p.count(".") == 1]
    return sorted(p for p in glob.glob(os.path.join(data, "real", "*.mid")) + pairs if has_key_signature(p))


def key_text(keys):
    """The keys written, in fifths, in order ("-2 -4" for two flats then four)."""
    return " ".join(str(k) for _, k in keys) or "0"


def measure_one(args, name):
    """Converts one file and its copy without events; returns the copy's figures against the original."""
    sys.path[:0] = [HERE, os.path.join(args.tools, "midi-eval")]
    import evaluate
    import gmnscore

    midi = os.path.join(args.data, name)
    stem = os.path.join(args.work, os.path.basename(name)[:-4])
    meter.convert(args.tandrel, args.settings, midi, stem + ".gmn")
    copy = stem + ".nometa.mid"
    subprocess.run(["/usr/bin/python3", os.path.join(args.tools, "midi-eval", "perturb.py"), midi, copy,
                    "nometa", "1"], check=True)
    meter.convert(args.tandrel, args.settings, copy, copy[:-4] + ".gmn")
    reference, estimate = gmnscore.parse(stem + ".gmn"), gmnscore.parse(copy[:-4] + ".gmn")
    figures = corpus_quality.score_against(evaluate, reference, estimate)
    return dict(events=key_text(reference["keys"]), estimated=key_text(estimate["keys"]),
                key_acc=figures["key_acc"], spell_acc=figures["spell_acc"])


def print_table(names, results):
    width = max(len(n) for n in names) + 2
    print(f"{'file':<{width}}{'events':>12}{'estimated':>12}{'key':>8}{'spelling':>10}")
    for name, r in zip(names, results):
        print(f"{name:<{width}}{r['events']:>12}{r['estimated']:>12}{r['key_acc']:>8.3f}{r['spell_acc']:>10.3f}")
    for group in ("pairs", "real", ""):
        chosen = [r for n, r in zip(names, results) if n.startswith(group)]
        right = sum(r["key_acc"] == 1 for r in chosen)
        print(f"{'mean ' + (group or 'all') + f' ({len(chosen)})':<{width}}{str(right) + ' right':>24}"
              f"{statistics.mean(r['key_acc'] for r in chosen):>8.3f}"
              f"{statistics.mean(r['spell_acc'] for r in chosen):>10.3f}")


def main():
    meter.run_on_shared_files("plimsor-key-", inputs, measure_one, print_table)


if __name__ == "__main__":
    main()
