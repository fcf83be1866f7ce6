#!/usr/bin/python3
"""Benchmark of kelvane-host on MusicXML that other programs wrote.

Sets: the MusicXML feature suite (../shared/musicxml/test-suite, every file), the project's own
MusicXML scores (the fixtures of plugin/host/tests/musicxml and the scores of ../shared/midi/pairs),
and the piano scores of ../shared/asap (xml_score.mxl, read where they are), split by piece into a
tuning half and a held-out half: a piece is its folder with the suffix of a version without repeats
taken off ("24-1_no_2_repeat" is the piece "24-1"), and it is in the tuning half when the first byte
of the SHA-1 of "Composer/.../piece" is even.

For each file: kelvane-host exports it (wall time of the process, and its peak memory with
/usr/bin/time); the GUIDO engine checks every file written (tools/guido-check.mjs); the engine's
rendering to MIDI (gmn2midi.mjs) is scored against the MusicXML with evaluate.py: note F1 (exact
onset and pitch) and duration accuracy, means over the files that have notes. The rendering puts
every note on a tick of 1/2520 quarter, so exact matching finds no note whose onset no tick holds;
tick_note_f1.py gives the note F1 with the MusicXML's onsets rounded to the rendering's ticks (what
the GUIDO file gets right at the rendering's resolution) and the ceiling of exact matching.

usage: musicxml_benchmark.py --host PATH --shared DIR --engine-dir DIR --fixtures DIR [--work DIR]
                             [--sets suite,own,asap] [--jobs N] [--json]
"""
import argparse
import concurrent.futures
import glob
import hashlib
import json
import os
import re
import statistics
import subprocess
import tempfile
import time
import zipfile
import xml.etree.ElementTree as ET


def piece_of(path):
    """The asap piece of a score: its folder below asap/, versions without repeats joined."""
    folder = os.path.dirname(path).split("/asap/", 1)[1]
    head, last = folder.rsplit("/", 1)
    return head + "/" + re.sub(r"_(no_(2_|first_)?)?repeat$", "", last)


def half_of(path):
    return "tuning" if hashlib.sha1(piece_of(path).encode()).digest()[0] % 2 == 0 else "held-out"


def score_sets(args):
    sets = {}
    wanted = args.sets.split(",")
    if "suite" in wanted:
        suite = os.path.join(args.shared, "musicxml", "test-suite")
        sets["feature suite (all)"] = sorted(glob.glob(os.path.join(suite, "*.xml")) +
                                             glob.glob(os.path.join(suite, "*.mxl")))
    if "own" in wanted:
        sets["project's scores"] = sorted(glob.glob(os.path.join(args.fixtures, "*.musicxml")) +
                                          glob.glob(os.path.join(args.shared, "midi", "pairs", "*.gt.musicxml")))
    if "asap" in wanted:
        scores = sorted(glob.glob(os.path.join(args.shared, "asap", "**", "xml_score.mxl"), recursive=True))
        for half in ("tuning", "held-out"):
            sets[f"asap piano, {half} half"] = [p for p in scores if half_of(p) == half]
    return sets


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def export_one(args, path, out):
    gmn, rendered = out + ".gmn", out + ".mid"
    for old in (gmn, rendered):
        if os.path.exists(old):
            os.remove(old)
    started = time.perf_counter()
    export = run(["/usr/bin/time", "-f", "%M", args.host, path, "--no-comments", "-o", gmn])
    seconds = time.perf_counter() - started
    lines = export.stderr.strip().splitlines()
    kib = lines[-1]
    result = dict(path=path, status=export.returncode, seconds=seconds, mib=int(kib) / 1024,
                  bytes=xml_size(path), messages=[l for l in lines[:-1] if "exported" not in l])
    if export.returncode != 0 or not os.path.exists(gmn):
        return result
    result["gmn"] = gmn
    render = run(["node", os.path.join(args.shared, "tools", "gmn2midi", "gmn2midi.mjs"), gmn, rendered],
                 cwd=args.engine_dir)
    if render.returncode != 0:
        result["render_error"] = render.stderr.strip()[-300:]
        return result
    evaluate = run(["/usr/bin/python3", os.path.join(args.shared, "tools", "midi-eval", "evaluate.py"),
                    path, rendered, "--json"])
    ticks = run(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "tick_note_f1.py"),
                 os.path.join(args.shared, "tools", "midi-eval"), path, rendered])
    try:
        result.update(json.loads(evaluate.stdout))
        result.update(json.loads(ticks.stdout))
    except ValueError:
        result["evaluate_error"] = (evaluate.stderr + ticks.stderr).strip()[-300:]
    return result


def xml_size(path):
    """Size of the MusicXML text (the root file of a compressed .mxl)."""
    if not zipfile.is_zipfile(path):
        return os.path.getsize(path)
    with zipfile.ZipFile(path) as z:
        container = ET.fromstring(z.read("META-INF/container.xml"))
        root = next(el.get("full-path") for el in container.iter() if el.tag.endswith("rootfile"))
        return z.getinfo(root).file_size


def accepted_by_engine(args, results, work):
    listing = os.path.join(work, "guido-files.txt")
    written = [r["gmn"] for r in results if "gmn" in r]
    with open(listing, "w") as out:
        out.writelines(g + "\n" for g in written)
    check = run(["node", os.path.join(args.engine_dir, "tools", "guido-check.mjs"), "--list", listing],
                cwd=args.engine_dir)
    rejected = {line.split()[1].rsplit(":", 3)[0] for line in check.stdout.splitlines()
                if line.startswith("REJECTED")}
    return sum(1 for g in written if g not in rejected), check


def summary(name, results, accepted):
    with_notes = [r for r in results if r.get("gt_notes")]
    scored = [r for r in with_notes if "note_f1" in r]

    def mean(field):
        return statistics.mean(r[field] or 0 for r in scored) if scored else None

    exported = [r for r in results if r["status"] == 0]
    row = dict(set=name, files=len(results), with_notes=len(with_notes),
               exported=len(exported), exported_with_notes=sum(1 for r in with_notes if r["status"] == 0),
               accepted=accepted, scored=len(scored),
               note_f1=mean("note_f1"), duration=mean("dur_acc"), tick_note_f1=mean("tick_note_f1"),
               exact_ceiling=mean("exact_ceiling"),
               seconds=statistics.mean(r["seconds"] for r in results),
               max_mib=max(r["mib"] for r in results),
               largest=max(results, key=lambda r: r["bytes"]))
    return row


def cell(value, digits=3):
    return "-" if value is None else f"{value:.{digits}f}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", required=True)
    p.add_argument("--shared", required=True)
    p.add_argument("--engine-dir", required=True)
    p.add_argument("--fixtures", required=True)
    p.add_argument("--work", default=None)
    p.add_argument("--sets", default="suite,own,asap")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    p.add_argument("--json", action="store_true")
    args = p.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="kelvane-musicxml-")
    rows, details = [], {}
    for name, paths in score_sets(args).items():
        folder = os.path.join(work, re.sub(r"[^a-z]+", "-", name.lower()).strip("-"))
        os.makedirs(folder, exist_ok=True)
        outs = [os.path.join(folder, f"{i:03d}-" + re.sub(r"[^A-Za-z0-9_.-]+", "_", os.path.relpath(
            p, args.shared))[-80:]) for i, p in enumerate(paths)]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda po: export_one(args, *po), zip(paths, outs)))
        accepted, _ = accepted_by_engine(args, results, folder)
        rows.append(summary(name, results, accepted))
        details[name] = results
    if args.json:
        print(json.dumps(dict(rows=rows, details=details), indent=1, default=str))
        return
    print("| set | files (with notes) | exported (with notes) | accepted by the engine | note F1 | duration "
          "| note F1 on ticks | exact ceiling | s/file | peak MiB (largest file) |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        largest = r["largest"]
        print(f"| {r['set']} | {r['files']} ({r['with_notes']}) | {r['exported']} ({r['exported_with_notes']}) "
              f"| {r['accepted']} of {r['exported']} | {cell(r['note_f1'])} | {cell(r['duration'])} "
              f"| {cell(r['tick_note_f1'])} | {cell(r['exact_ceiling'])} | {cell(r['seconds'])} | {cell(r['max_mib'], 1)} "
              f"({cell(largest['mib'], 1)} for {largest['bytes'] / 1e6:.1f} MB) |")
    for name, results in details.items():
        for r in sorted(results, key=lambda r: (r.get("note_f1", 2), r["path"])):
            if r["status"] != 0 or (r.get("gt_notes") and r.get("note_f1", 1) < 0.98) or "render_error" in r:
                reason = (r["messages"][-1] if r["status"] != 0 and r["messages"] else
                          r.get("render_error") or r.get("evaluate_error") or "")
                print(f"  {name}: {os.path.relpath(r['path'], args.shared)}: status {r['status']}, "
                      f"note F1 {cell(r.get('note_f1'))} ({cell(r.get('tick_note_f1'))} on ticks), "
                      f"duration {cell(r.get('dur_acc'))} {reason[:160]}")
    print(f"(files in {work})")


if __name__ == "__main__":
    main()
