#!/usr/bin/python3
"""Cost of MIDI files of at most 100 KB made to cost much: writes each (notes held for days, rests in
thousands of tracks, signatures and tempos by the ten thousand, meters of tiny measures, one chord of
16000 notes, ...), converts it with tandrel and prints the best wall-clock time of some runs, the peak
resident memory of the process, and what became of it (the size of the GUIDO file, or the reason it was
refused). The times include starting the program.

usage: hostile.py --tandrel PATH [--runs N] [--work DIR]"""
import argparse
import os
import random
import struct
import subprocess
import tempfile
import time


def number(value):
    """A MIDI variable-length number."""
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(groups))


def track(events):
    events += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(events)) + events


def midi_file(tracks, division=1):
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), division) + b"".join(tracks)


def note(delta, pitch, ticks, channel=0):
    return number(delta) + bytes([0x90 | channel, pitch, 80]) + number(ticks) + bytes([0x80 | channel, pitch, 0])


def held_chords():
    """16 tracks of eight notes one tick apart, held for 199900 quarter notes."""
    tracks = []
    for t in range(16):
        on = b"".join(number(1 if k else 0) + bytes([0x90 | t % 9, 40 + 3 * t + k, 80]) for k in range(8))
        off = b"".join(number(1 if k else 199900) + bytes([0x80 | t % 9, 40 + 3 * t + k, 0]) for k in range(8))
        tracks.append(track(on + off))
    return midi_file(tracks)


def held_notes():
    """1500 tracks of three notes at random times, each held to its track's end."""
    rng = random.Random(1)
    return midi_file([track(b"".join(number(rng.randrange(63000)) + bytes([0x90 | t % 9, rng.randrange(40, 90), 80])
                                     for _ in range(3))) for t in range(1500)])


def rests():
    """3300 tracks of one note at the start and one 199990 quarter notes later."""
    return midi_file([track(note(0, 60, 1) + note(199989, 62, 1)) for _ in range(3300)])


def far_apart():
    """12000 notes 12 quarter notes apart."""
    return midi_file([track(b"".join(note(11 if i else 0, 60 + i % 12, 1) for i in range(12000)))])


def meta_events(count, make):
    """One note held under `count` meta events 16 quarter notes apart."""
    events = b"\x00\x90\x3c\x50" + b"".join(number(16) + make(i) for i in range(count)) + b"\x00\x80\x3c\x00"
    return midi_file([track(events)])


def tiny_measures():
    """1/64 time and a note held for 199999 quarter notes."""
    return midi_file([track(b"\x00\xff\x58\x04\x01\x06\x18\x08" + note(0, 60, 199999))])


def huge_chord():
    """16000 notes struck at once."""
    return midi_file([track(b"".join(b"\x00\x90" + bytes([i % 128, 80]) for i in range(16000)) + b"\x01\x80\x00\x00")],
                     division=96)


def played_notes():
    """11000 notes of random pitch and length at random times, as a clumsy player might."""
    rng = random.Random(1)
    events = []
    for _ in range(11000):
        on, pitch = rng.randrange(11000 * 24), rng.randrange(30, 100)
        events += [(on, 0x90, pitch), (on + rng.randrange(1, 200), 0x80, pitch)]
    data, last = b"", 0
    for tick, status, pitch in sorted(events):
        data += number(tick - last) + bytes([status, pitch, 80 if status == 0x90 else 0])
        last = tick
    return midi_file([track(data)], division=96)


FILES = {
    "held chords in 16 tracks": held_chords,
    "held notes in 1500 tracks": held_notes,
    "rests in 3300 tracks": rests,
    "12000 notes far apart": far_apart,
    "12000 key signatures": lambda: meta_events(12000, lambda i: b"\xff\x59\x02" + bytes([(i % 15 - 7) & 0xFF, i % 2])),
    "11000 time signatures": lambda: meta_events(11000, lambda i: b"\xff\x58\x04" + bytes([1 + i % 13, i % 7, 24, 8])),
    "12000 tempo changes": lambda: meta_events(12000, lambda i: b"\xff\x51\x03" + struct.pack(">I", 300000 + i * 7919 % 700000)[1:]),
    "1/64 time": tiny_measures,
    "one chord of 16000 notes": huge_chord,
    "11000 notes played anyhow": played_notes,
}


def convert(tandrel, midi, gmn, report):
    """Seconds, peak resident memory in KiB and standard error of one run."""
    # GNU time measures the peak memory of the program itself (Python's own would count before exec).
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M", tandrel, os.devnull + ".ini", midi, gmn],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    return elapsed, int(open(report).read().split()[-1]), run.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tandrel", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", help="folder for the files (a temporary one by default)")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="plimsor-hostile-")
    os.makedirs(work, exist_ok=True)
    print(f"{'file':28} {'KiB':>6} {'best s':>7} {'peak MiB':>9}  outcome")
    for name, make in FILES.items():
        midi = os.path.join(work, name.replace(" ", "-").replace("/", "-") + ".mid")
        gmn = midi[:-4] + ".gmn"
        with open(midi, "wb") as out:
            out.write(make())
        best, peak = None, 0
        for _ in range(args.runs):
            if os.path.exists(gmn):
                os.remove(gmn)
            seconds, memory, errors = convert(args.tandrel, midi, gmn, os.path.join(work, "time.txt"))
            best, peak = seconds if best is None else min(best, seconds), max(peak, memory)
        refused = [line.split("not converted: ", 1)[1] for line in errors.splitlines() if "not converted: " in line]
        outcome = f"refused: {refused[0]}" if refused else f"{os.path.getsize(gmn) // 1024} KiB of GUIDO"
        print(f"{name:28} {os.path.getsize(midi) // 1024:6} {best:7.3f} {peak / 1024:9.1f}  {outcome}")


if __name__ == "__main__":
    main()
