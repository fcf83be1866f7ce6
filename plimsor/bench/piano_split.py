#!/usr/bin/python3
"""Benchmark of the split of keyboard music into two staves: how many notes land on the staff of the hand
that plays them.

The material is every track of the shared real MIDI files that plays a keyboard part on two channels,
one for each hand (the right hand on the channel of the higher notes). For each such track it writes a
file of the first track (tempo, meters) and that track with both hands on one channel, as a keyboard
part played in one track is; converts it with tandrel; matches the notes written (evaluate.py's
alignment, the hands' notes on a grid of 48ths of a quarter note) and counts those written on the
staff of their hand: the upper of the part's two staves for the right hand, the lower for the left.

usage: piano_split.py --tandrel PATH [--data DIR] [--tools DIR] [--work DIR]
"""
import argparse
import os
import re
import statistics
import sys

import mido

import gmnscore
import meter
import shared_data

KEYBOARD_PROGRAMS = range(8)


def hands_tracks(path):
    """The tracks of a file that play a keyboard part with one channel for each hand: (track index,
    right-hand channel, left-hand channel)."""
    midi = mido.MidiFile(path)
    programs = {}
    for track in midi.tracks:
        for msg in track:
            if msg.type == "program_change":
                programs.setdefault(msg.channel, msg.program)
    found = []
    for index, track in enumerate(midi.tracks):
        pitches = {}
        for msg in track:
            if msg.type == "note_on" and msg.velocity > 0:
                pitches.setdefault(msg.channel, []).append(msg.note)
        if len(pitches) == 2 and 9 not in pitches and all(programs.get(c, 0) in KEYBOARD_PROGRAMS for c in pitches):
            right, left = sorted(pitches, key=lambda c: -statistics.median(pitches[c]))
            found.append((index, right, left))
    return found


def one_track(path, index, right, out):
    """The file's first track and track `index` with all its notes on channel `right`."""
    midi = mido.MidiFile(path)
    result = mido.MidiFile(type=1, ticks_per_beat=midi.ticks_per_beat)
    result.tracks.append(midi.tracks[0])
    result.tracks.append(mido.MidiTrack(
        msg.copy(channel=right) if hasattr(msg, "channel") and not msg.is_meta else msg
        for msg in midi.tracks[index]))
    result.save(out)


def staves(gmn):
    """The staff number of each sequence of a GUIDO file written by tandrel."""
    sequences = re.split(r"^\[", open(gmn, encoding="latin1").read(), flags=re.M)[1:]
    return [int(re.search(r"\\staff<(\d+)>", sequence).group(1)) for sequence in sequences]


def measure_one(args, job):
    sys.path.insert(0, os.path.join(args.tools, "midi-eval"))
    import evaluate
    import notes as notes_module

    name, index, right, left = job
    stem = os.path.join(args.work, f"{os.path.basename(name)[:-4]}.{index}")
    one_track(os.path.join(args.data, name), index, right, stem + ".mid")
    meter.convert(args.tandrel, args.settings, stem + ".mid", stem + ".gmn")
    # The hands as the original file plays them.
    original = notes_module.snap_notes(notes_module.parse_midi(os.path.join(args.data, name)))
    played = [n for n in original["notes"] if n["voice"][0] == index]
    written = gmnscore.parse(stem + ".gmn")["notes"]
    staff_of = staves(stem + ".gmn")
    upper = min(staff_of)
    pairs = evaluate.match(played, written, evaluate.align(played, written))
    right_staff = sum((g["voice"][2] == right) == (staff_of[o["voice"][2]] == upper) for g, o in pairs)
    return dict(notes=len(played), matched=len(pairs), on_staff=right_staff, staves=len(set(staff_of)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tandrel", required=True)
    p.add_argument("--data", default=shared_data.shared("midi", "real"))
    p.add_argument("--tools", default=shared_data.shared("tools"))
    p.add_argument("--work", default=None)
    args = p.parse_args()
    meter.prepare_work(args, "plimsor-piano-split-")
    jobs = [(name, *found) for name in sorted(os.listdir(args.data)) if name.endswith(".mid")
            for found in hands_tracks(os.path.join(args.data, name))]
    results = [measure_one(args, job) for job in jobs]
    width = max(len(job[0]) for job in jobs) + 6
    print(f"{'track':<{width}}{'notes':>7}{'matched':>9}{'staves':>8}{'on its staff':>14}")
    for job, r in zip(jobs, results):
        print(f"{job[0] + ' #' + str(job[1]):<{width}}{r['notes']:>7}{r['matched']:>9}{r['staves']:>8}"
              f"{r['on_staff'] / r['matched']:>14.3f}")
    total = sum(r["on_staff"] for r in results) / sum(r["matched"] for r in results)
    print(f"{len(jobs)} tracks: {total:.3f} of the matched notes on the staff of their hand")


if __name__ == "__main__":
    main()
