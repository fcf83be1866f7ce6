#!/usr/bin/python3
"""Speed benchmark of the MIDI -> GUIDO conversion: converts every file of a folder (the shared real/
folder by default) with tandrel, several times each, and prints per file the best wall-clock time, the
peak resident memory of the process (GNU time) and the size of the input and of the GUIDO file, then the
totals; then the same for a 20-minute piano performance made of the folder's keyboard tracks (one channel
for each hand, as piano_split.py finds them) played one after another on one channel at 120 quarter notes
a minute. The times include starting the program.

usage: speed.py --tandrel PATH [--data DIR] [--runs N] [--work DIR]"""
import argparse
import glob
import os
import subprocess
import tempfile
import time
import shared_data

import mido

import piano_split

PERFORMANCE_QUARTERS = 20 * 120  # 20 minutes at 120 quarter notes a minute


def convert(tandrel, settings, midi, gmn, report):
    # GNU time measures the peak memory of the program itself (Python's own would count before exec).
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M", tandrel, settings, midi, gmn],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if run.returncode != 0:
        raise SystemExit(f"{midi}: tandrel failed: {run.stderr.strip()}")
    return elapsed, int(open(report).read().split()[-1])  # seconds, KiB


def piano_performance(data, path):
    """Writes the folder's keyboard tracks, one after another, on one track until the music lasts 20
    minutes at 120 quarter notes a minute, with 480 ticks to the quarter note."""
    notes = []  # (on, off) in quarter notes, pitch
    start = 0.0
    while start < PERFORMANCE_QUARTERS:
        for midi in sorted(glob.glob(os.path.join(data, "*.mid"))):
            for index, _, _ in piano_split.hands_tracks(midi):
                played = mido.MidiFile(midi)
                ppq, tick, sounding, end = played.ticks_per_beat, 0, {}, start
                for msg in played.tracks[index]:
                    tick += msg.time
                    if msg.type == "note_on" and msg.velocity > 0:
                        sounding[(msg.channel, msg.note)] = start + tick / ppq
                    elif msg.type in ("note_on", "note_off") and (msg.channel, msg.note) in sounding:
                        notes.append((sounding.pop((msg.channel, msg.note)), start + tick / ppq, msg.note))
                        end = max(end, start + tick / ppq)
                start = end
    events = [(round(on * 480), 1, pitch) for on, _, pitch in notes] + [(round(off * 480), 0, pitch)
                                                                           for _, off, pitch in notes]
    track, last = mido.MidiTrack(), 0
    for tick, on, pitch in sorted(events):
        track.append(mido.Message("note_on" if on else "note_off", note=pitch, velocity=80 if on else 0,
                                  time=tick - last))
        last = tick
    result = mido.MidiFile(type=1, ticks_per_beat=480)
    result.tracks.append(mido.MidiTrack([mido.MetaMessage("set_tempo", tempo=500000)]))
    result.tracks.append(track)
    result.save(path)
    return len(notes)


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
    long = os.path.join(work, "piano-20-minutes.mid")
    count = piano_performance(args.data, long)
    runs = [convert(args.tandrel, settings, long, long[:-4] + ".gmn", os.path.join(work, "time.txt"))
            for _ in range(args.runs)]
    print(f"{'20-minute piano (' + str(count) + ' notes)':<28}{os.path.getsize(long) / 1024:>9.1f}"
          f"{os.path.getsize(long[:-4] + '.gmn') / 1024:>10.1f}{min(t for t, _ in runs) * 1000:>9.1f}"
          f"{max(m for _, m in runs) / 1024:>9.1f}")


if __name__ == "__main__":
    main()
