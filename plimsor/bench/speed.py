#!/usr/bin/python3
"""Speed benchmark of the MIDI -> GUIDO conversion: converts every file of a folder (the shared real/
folder by default) with tandrel, several times each, and prints per file the best wall-clock time, the
peak resident memory of the process (GNU time) and the size of the input and of the GUIDO file, then the
totals. The times include starting the program.

usage: speed.py --tandrel PATH [--data DIR] [--runs N] [--work DIR]"""
import argparse
import glob
import os
import subprocess
import tempfile
import time
import shared_data


def convert(tandrel, settings, midi, gmn, report):
    # GNU time measures the peak memory of the program itself (Python's own would count before exec).
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M", tandrel, settings, midi, gmn],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if run.returncode != 0:
        raise SystemExit(f"{midi}: tandrel failed: {run.stderr.strip()}")
    return elapsed, int(open(report).read().split()[-1])  # seconds, KiB


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tandrel", required=True)
    p.add_argument("--data", default=shared_data.shared("midi", "real"))
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--work", default=None)
    args = p.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="plimsor-speed-")
    os.makedirs(work, exist_ok=True)
    settings = os.path.join(work, "defaults.ini")
    open(settings, "w").close()
    files = sorted(glob.glob(os.path.join(args.data, "*.mid")))
    print(f"{'file':<28}{'MIDI KiB':>9}{'GUIDO KiB':>10}{'time ms':>9}{'peak MiB':>9}")
    total_time, peak, total_in, total_out = 0.0, 0, 0, 0
    for midi in files:
        gmn = os.path.join(work, os.path.basename(midi)[:-4] + ".gmn")
        runs = [convert(args.tandrel, settings, midi, gmn, os.path.join(work, "time.txt")) for _ in range(args.runs)]
        best = min(t for t, _ in runs)
        memory = max(m for _, m in runs)
        size_in, size_out = os.path.getsize(midi), os.path.getsize(gmn)
        total_time, peak = total_time + best, max(peak, memory)
        total_in, total_out = total_in + size_in, total_out + size_out
        print(f"{os.path.basename(midi):<28}{size_in / 1024:>9.1f}{size_out / 1024:>10.1f}"
              f"{best * 1000:>9.1f}{memory / 1024:>9.1f}")
    print(f"{'total (' + str(len(files)) + ' files)':<28}{total_in / 1024:>9.1f}{total_out / 1024:>10.1f}"
          f"{total_time * 1000:>9.1f}{peak / 1024:>9.1f}")


if __name__ == "__main__":
    main()
