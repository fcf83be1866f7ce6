#!/usr/bin/python3
"""Quality benchmark of kelvane-host on MusicXML: each score goes through the real plug-in into GUIDO,
and the GUIDO file is scored against the MusicXML it came from.

The set: the MusicXML scores of the shared score/MIDI pairs (NAME.gt.musicxml), and MusicXML made in
the set-up by MuseScore 3 from the shared MuseData movements (see musedata_scores). For each score: kelvane-host writes the GUIDO file (its time and peak memory measured
with /usr/bin/time); the GUIDO engine renders it to a deadpan MIDI file (gmn2midi.mjs), which gives
note F1 and duration accuracy with evaluate.py; reading the GUIDO file with guidoscore.py gives
spelling, bar F1, meter, key and voice F1 (and must find the same note F1); tools/guido-check.mjs
checks that the engine accepts every file.

usage: quality.py --host PATH --vostrel PATH --shared DIR --engine-dir DIR [--work DIR] [--movements N] [--json]
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COLUMNS = ["note_f1", "dur_acc", "spell_acc", "bar_f1", "meter_acc", "key_acc", "voice_f1"]
HEAD = ["note F1", "duration", "spelling", "bar F1", "meter", "key", "voice F1"]
TARGETS = {"note_f1": 0.995, "dur_acc": 0.99, "spell_acc": 0.99, "bar_f1": 0.99, "voice_f1": 0.98}


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def figures(text):
    return {k: (None if v == "None" else float(v)) for k, v in (f.split("=") for f in text.split())}


def make_musicxml(args):
    """The MusicXML set: the pairs' scores, then MuseScore's MusicXML of the MuseData corpus."""
    scores = {}
    pairs = os.path.join(args.shared, "midi", "pairs")
    for name in sorted(os.listdir(pairs)):
        if name.endswith(".gt.musicxml"):
            scores[name.removesuffix(".gt.musicxml")] = os.path.join(pairs, name)
    for name, target in musedata_scores(args):
        if target is None:
            print(f"{name}: no MusicXML made; left out", file=sys.stderr)
        else:
            scores[name] = target
    return scores


def musedata_scores(args):
    """MuseScore 3 reads MuseData files but gives every note the length 0, so the MusicXML is made from
    MIDI: vostrel converts each part to GUIDO, the GUIDO engine renders it (gmn2midi.mjs), the parts
    of a movement become the tracks of one MIDI file, and MuseScore imports that and writes MusicXML.
    Movements: the multi-part files of corpus/musedata/scores and every movement of corpus/musedata/parts."""
    import mido
    musedata = os.path.join(args.shared, "corpus", "musedata")
    movements = collections.defaultdict(list)
    for folder, prefix in (("scores", ""), ("parts", "corelli-")):
        out = os.path.join(args.work, "vostrel-" + folder)
        os.makedirs(out, exist_ok=True)
        inputs = sorted(n for n in os.listdir(os.path.join(musedata, folder)) if n.startswith(prefix))
        run([args.vostrel, "--batch", out] + [os.path.join(musedata, folder, n) for n in inputs])
        for name in sorted(os.listdir(out)):
            match = re.fullmatch(r"(.*)-p\d\d\.gmn", name)
            # A movement of the multi-part files is not taken again from its parts.
            if match and (folder == "scores" or match.group(1) not in movements or movements[match.group(1)][0].startswith(out)):
                movements[match.group(1)].append(os.path.join(out, name))
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    def make(movement):
        merged = None
        for gmn in movements[movement]:
            rendered = gmn[:-4] + ".mid"
            if run(["node", os.path.join(args.shared, "tools", "gmn2midi", "gmn2midi.mjs"), gmn, rendered],
                   cwd=args.engine_dir).returncode != 0:
                return movement, None
            part = mido.MidiFile(rendered)
            merged = merged or mido.MidiFile(type=1, ticks_per_beat=part.ticks_per_beat)
            merged.tracks.extend(part.tracks)
        midi = os.path.join(args.work, movement + ".mid")
        merged.save(midi)
        target = os.path.join(args.work, movement + ".musicxml")
        made = run(["mscore3", "-o", target, midi], env=environment)
        return movement, target if made.returncode == 0 and os.path.exists(target) else None

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        return list(pool.map(make, sorted(movements)[:args.movements]))


def score_one(args, name, musicxml):
    gmn = os.path.join(args.work, name + ".gmn")
    rendered = os.path.join(args.work, name + ".render.mid")
    for old in (gmn, rendered):
        if os.path.exists(old):
            os.remove(old)
    export = run(["/usr/bin/time", "-f", "%e %M", args.host, musicxml, "-o", gmn])
    if export.returncode != 0:
        return dict(error="kelvane-host: " + export.stderr.strip())
    seconds, kib = export.stderr.strip().splitlines()[-1].split()
    result = dict(seconds=float(seconds), peak_mib=int(kib) / 1024,
                  left_out=" ".join(line for line in export.stderr.splitlines() if "left out" in line or "warning" in line))
    render = run(["node", os.path.join(args.shared, "tools", "gmn2midi", "gmn2midi.mjs"), gmn, rendered],
                 cwd=args.engine_dir)
    if render.returncode != 0:
        result["error"] = "gmn2midi: " + render.stderr.strip()
        return result
    evaluate = os.path.join(args.shared, "tools", "midi-eval", "evaluate.py")
    result.update(figures(run(["/usr/bin/python3", evaluate, musicxml, rendered]).stdout))
    read = figures(run(["/usr/bin/python3", os.path.join(HERE, "guidoscore.py"), musicxml, gmn],
                       env=dict(os.environ, SHARED_TOOLS=os.path.join(args.shared, "tools"))).stdout)
    for key in COLUMNS[2:]:
        result[key] = read.get(key)
    if read.get("note_f1") != result.get("note_f1"):
        result["error"] = f"guidoscore.py reads note F1 {read.get('note_f1')}, the engine {result.get('note_f1')}"
    return result


def accepted(args, names):
    listing = os.path.join(args.work, "guido-files.txt")
    with open(listing, "w") as out:
        out.writelines(os.path.join(args.work, n + ".gmn") + "\n" for n in names
                       if os.path.exists(os.path.join(args.work, n + ".gmn")))
    check = run(["node", os.path.join(args.engine_dir, "tools", "guido-check.mjs"), "--list", listing],
                cwd=args.engine_dir)
    return (check.stdout + check.stderr).strip()


def cell(value):
    return "-" if value is None else f"{value:.3f}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", required=True)
    p.add_argument("--vostrel", required=True)
    p.add_argument("--movements", type=int, default=None, help="only the first N MuseData movements")
    p.add_argument("--shared", required=True)
    p.add_argument("--engine-dir", required=True)
    p.add_argument("--work", default=None)
    p.add_argument("--json", action="store_true")
    args = p.parse_args()
    args.work = args.work or tempfile.mkdtemp(prefix="kelvane-quality-")
    os.makedirs(args.work, exist_ok=True)
    scores = make_musicxml(args)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        results = dict(zip(scores, pool.map(lambda n: score_one(args, n, scores[n]), scores)))
    check = accepted(args, scores)
    if args.json:
        print(json.dumps(dict(results=results, guido_check=check), indent=1))
        return
    width = max(len(n) for n in scores) + 2
    print(f"{'score':<{width}}{'notes':>7}" + "".join(f"{h:>10}" for h in HEAD) + f"{'ms':>8}{'MiB':>7}")
    failed = False
    for name in scores:
        r = results[name]
        below = [h for c, h in zip(COLUMNS, HEAD) if c in TARGETS and r.get(c) is not None and r[c] < TARGETS[c]]
        print(f"{name:<{width}}{int(r.get('gt_notes') or 0):>7}" + "".join(f"{cell(r.get(c)):>10}" for c in COLUMNS) +
              f"{1000 * r.get('seconds', 0):>8.0f}{r.get('peak_mib', 0):>7.1f}" + (" below: " + ", ".join(below) if below else ""))
        if "error" in r:
            failed = True
            print("   !", r["error"])
    means = []
    for c in COLUMNS:
        vals = [r.get(c) for r in results.values() if r.get(c) is not None]
        means.append(statistics.mean(vals) if vals else None)
    ok = [r for r in results.values() if "seconds" in r]
    print(f"{'mean':<{width}}{sum(int(r.get('gt_notes') or 0) for r in results.values()):>7}" +
          "".join(f"{cell(m):>10}" for m in means) +
          f"{1000 * statistics.mean(r['seconds'] for r in ok):>8.0f}{max(r['peak_mib'] for r in ok):>7.1f}")
    print(f"GUIDO engine: {check}")
    print(f"(files in {args.work}; ms: the whole kelvane-host process, MiB: its peak resident memory; mean row: max MiB)")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
