#!/usr/bin/python3
"""Quality benchmark of the MIDI -> GUIDO conversion on the score/MIDI pairs of the shared test data.

For every pair NAME in the pairs folder and each of its versions (NAME.mid as exported, NAME.nometa.mid
without meter/key events, NAME.human.mid with humanised timing) it converts the MIDI file with tandrel,
renders the GUIDO file to a deadpan MIDI file through the GUIDO engine (gmn2midi.mjs) and scores that
with evaluate.py against the ground truth: the score (NAME.gt.musicxml) or, for the pairs without one,
the MIDI file itself snapped to the grid (--snap-gt). Note F1 and duration accuracy come from the
engine's rendering; spelling, bar F1, meter, key and voice F1 (MusicXML pairs only) from reading the
GUIDO file with gmnscore.py, which must find the same notes.

usage: quality.py --tandrel PATH [--data DIR] [--tools DIR] [--engine-dir DIR] [--work DIR] [--settings INI]
                  [--versions mid,nometa.mid,human.mid] [--json]
"""
import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile
import shared_data

HERE = os.path.dirname(os.path.abspath(__file__))
VERSIONS = [("mid", "as exported"), ("nometa.mid", "no meter/key events"), ("human.mid", "jittered")]
COLUMNS = ["note_f1", "dur_acc", "spell_acc", "bar_f1", "meter_acc", "key_acc", "voice_f1"]
HEAD = ["note F1", "duration", "spelling", "bar F1", "meter", "key", "voice F1"]


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def figures(text):
    return {k: (None if v == "None" else float(v)) for k, v in (f.split("=") for f in text.split())}


def score_one(args, name, version):
    pairs = os.path.join(args.data, "pairs")
    midi = os.path.join(pairs, f"{name}.{version}")
    musicxml = os.path.join(pairs, f"{name}.gt.musicxml")
    gt, snap = (musicxml, []) if os.path.exists(musicxml) else (os.path.join(pairs, f"{name}.mid"), ["--snap-gt"])
    stem = os.path.join(args.work, f"{name}.{version.removesuffix('mid').rstrip('.') or 'exported'}")
    gmn, rendered = stem + ".gmn", stem + ".render.mid"
    conv = run([args.tandrel, args.settings, midi, gmn])
    if conv.returncode != 0:
        return dict(error="tandrel: " + conv.stderr.strip())
    render = run(["node", os.path.join(args.tools, "gmn2midi", "gmn2midi.mjs"), gmn, rendered], cwd=args.engine_dir)
    if render.returncode != 0:
        return dict(error="gmn2midi: " + render.stderr.strip())
    evaluate = os.path.join(args.tools, "midi-eval", "evaluate.py")
    result = figures(run(["/usr/bin/python3", evaluate, gt, rendered] + snap).stdout)
    if not snap:
        read = figures(run(["/usr/bin/python3", os.path.join(HERE, "gmnscore.py"), gt, gmn]).stdout)
        for key in COLUMNS[2:]:
            result[key] = read.get(key)
        if read.get("note_f1") != result.get("note_f1"):
            result["error"] = f"gmnscore.py reads note F1 {read.get('note_f1')}, the engine {result.get('note_f1')}"
    return result


def cell(value):
    return "-" if value is None else f"{value:.3f}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tandrel", required=True)
    p.add_argument("--data", default=shared_data.shared("midi"))
    p.add_argument("--tools", default=shared_data.shared("tools"))
    p.add_argument("--engine-dir", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    p.add_argument("--work", default=None)
    p.add_argument("--settings", default=None)
    p.add_argument("--versions", default=",".join(v for v, _ in VERSIONS))
    p.add_argument("--json", action="store_true")
    args = p.parse_args()
    args.work = args.work or tempfile.mkdtemp(prefix="plimsor-quality-")
    os.makedirs(args.work, exist_ok=True)
    if args.settings is None:
        args.settings = os.path.join(args.work, "defaults.ini")
        open(args.settings, "w").close()
    names = sorted({f.split(".")[0] for f in os.listdir(os.path.join(args.data, "pairs")) if f.endswith(".mid")})
    versions = [(v, label) for v, label in VERSIONS if v in args.versions.split(",")]
    jobs = [(n, v) for v, _ in versions for n in names]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        results = dict(zip(jobs, pool.map(lambda j: score_one(args, *j), jobs)))
    if args.json:
        print(json.dumps({f"{n}.{v}": r for (n, v), r in results.items()}, indent=1))
        return
    width = max(len(n) for n in names) + 2
    print(f"{'input':<{width}}" + "".join(f"{h:>10}" for h in HEAD))
    failed = False
    for version, label in versions:
        print(f"-- {label} ({version})")
        for name in names:
            r = results[(name, version)]
            print(f"{name:<{width}}" + "".join(f"{cell(r.get(c)):>10}" for c in COLUMNS))
            if "error" in r:
                failed = True
                print("   !", r["error"])
        means = []
        for c in COLUMNS:
            vals = [results[(n, version)].get(c) for n in names if results[(n, version)].get(c) is not None]
            means.append(statistics.mean(vals) if vals else None)
        print(f"{'mean':<{width}}" + "".join(f"{cell(m):>10}" for m in means))
    print(f"(files in {args.work})")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
