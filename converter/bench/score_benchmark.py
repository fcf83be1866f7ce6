#!/usr/bin/python3
"""Speed and size of scores, pictures and the batch report on the real corpus (run by hand, never as a test).

1. Scores: `vostrel --score` for each of the multi-part files of CORPUS/scores and for every movement of
   CORPUS/parts (its part files grouped by movement: corelli-opXnNN-MM-pKK.msd, op018n1-01-pN-*.msd),
   one process each; beside it, the conversion alone of the same parts (`vostrel --batch`), so that the
   cost of joining shows.
2. Pictures: gmn2svg on every score written (one process per file), time per page.
3. Report: `vostrel --batch OUT --report` on the multi-part files and on all part files; the size of
   index.html and of everything the report shows (the pictures).

usage: score_benchmark.py --vostrel PATH [--corpus DIR] [--work DIR]
"""
import argparse
import collections
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def movements(parts_dir):
    """The part files of each movement, in part order."""
    groups = collections.defaultdict(list)
    for path in sorted(glob.glob(os.path.join(parts_dir, "*.msd"))):
        name = os.path.basename(path)
        match = re.match(r"(.+?)-p\d+(-[^.]*)?\.msd$", name)
        groups[match.group(1) if match else name].append(path)
    return groups


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return time.perf_counter() - start, result


def folder_size(folder, pattern="*"):
    return sum(os.path.getsize(p) for p in glob.glob(os.path.join(folder, pattern)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vostrel", required=True)
    parser.add_argument("--corpus", default=os.path.join(HERE, "../../../shared/corpus/musedata"))
    parser.add_argument("--work")
    args = parser.parse_args()
    renderer = os.path.join(os.path.dirname(os.path.abspath(args.vostrel)), "gmn2svg")
    work = args.work or tempfile.mkdtemp(prefix="vostrel-score-benchmark-")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "scores"))

    jobs = [(os.path.splitext(os.path.basename(p))[0], [p])
            for p in sorted(glob.glob(os.path.join(args.corpus, "scores", "*.msd")))]
    jobs += sorted(movements(os.path.join(args.corpus, "parts")).items())
    written, failed, seconds = [], [], 0.0
    for name, inputs in jobs:
        score = os.path.join(work, "scores", name + ".gmn")
        elapsed, result = timed([args.vostrel, "--log", os.devnull, "--score", score] + inputs)
        seconds += elapsed
        (written if result.returncode == 0 else failed).append(score if result.returncode == 0 else
                                                               f"{name}: {result.stderr.strip()}")
    # The same conversions without joining, in as many processes: batch mode, one process a movement.
    alone = sum(timed([args.vostrel, "--batch", os.path.join(work, "alone", name)] + inputs)[0]
                for name, inputs in jobs)
    part_files = [p for _, inputs in jobs for p in inputs]
    print(f"scores: {len(jobs)} ({len(written)} written, {len(failed)} failed) from {len(part_files)} part files "
          f"in {seconds:.2f} s, {1000 * seconds / len(jobs):.1f} ms a score (one process each)")
    print(f"the same parts converted without joining (batch mode, one process a score): {alone:.2f} s")
    for line in failed:
        print(f"  failed: {line}")

    pages_dir = os.path.join(work, "pages")
    elapsed, result = timed([renderer, "-o", pages_dir] + written)
    pages = len(glob.glob(os.path.join(pages_dir, "*.svg")))
    print(f"pictures: {pages} pages of {len(written)} scores in {elapsed:.1f} s, "
          f"{1000 * elapsed / max(pages, 1):.0f} ms a page, {folder_size(pages_dir) / 2**20:.1f} MiB "
          f"(exit {result.returncode}{': ' + result.stderr.strip() if result.returncode else ''})")

    for label, inputs in (("the multi-part files", [os.path.join(args.corpus, "scores")]),
                          ("every part file", [os.path.join(args.corpus, "parts")])):
        out = os.path.join(work, "report-" + ("scores" if "multi-part" in label else "parts"))
        elapsed, result = timed([args.vostrel, "--batch", out, "--report"] + inputs)
        summary = [line for line in result.stdout.splitlines() if line.startswith("files:")]
        print(f"report of {label}: {elapsed:.1f} s; {summary[0] if summary else result.stderr.strip()}; "
              f"index.html {os.path.getsize(os.path.join(out, 'index.html')) / 1024:.0f} KiB, pictures "
              f"{folder_size(out, '*.svg') / 2**20:.1f} MiB in {len(glob.glob(os.path.join(out, '*.svg')))} files")
    print(f"work folder: {work}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
