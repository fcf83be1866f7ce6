#!/usr/bin/python3
"""Quality benchmark on piano performances: tandrel (and MuseScore 3 in the same run) on the recorded
performances of the asap data set (../../../shared/asap) and on its score MIDI files without meta events.

The pieces are split in two halves by the SHA-1 of their folder (the piece, not the performance, decides):
half A, whose first digest byte is even, is the one rules are tuned on; half B is held out. Every figure
is reported for each half.

Performances (every row of metadata.csv): each performance is converted, and the result scored
- with MV2H in its non-aligned mode against the piece's score MIDI file (multi-pitch, voice, meter, note
  value, harmony and their mean). The transcription is written as a MIDI file with its time and key
  signatures and one track per voice (grace notes left out), and both files are turned into MV2H's text
  by its own converter, the upbeat given in sub-beats (from the score's annotations, and from the
  transcription's short first measure). Three faults of the tool are worked around: its converter keeps
  only a file's last key signature, so the key lines are written from the files' own key events (the
  transcription's keys as major keys: a key signature names no mode); its alignment search is bounded to
  the first 100 co-optimal alignments; and BoundedAlignment.java counts each grouping of an aligned
  transcription once and scores every alignment against the ground truth's own groupings.
- against the performance's annotations: downbeat F-measure (a written bar line, taken to performance
  time, within 70 ms of an annotated downbeat; each matched once), beat F-measure likewise (a measure's
  beats are its meter's unit, three of them in compound time), and the share of annotated measures (over
  all measures of the half) whose time signature and whose key signature the transcription has at that
  downbeat. A written position is taken to performance time through the notes: every written note (grace
  notes too) is paired with a played note of its pitch, first the k-th with the k-th for the pitches
  written as often as played, then, twice, each with the played note of its pitch nearest to the fit so
  far (within 1 s, then 0.5 s); the played onsets of the paired notes are fitted by a monotone curve.

Speed: the performances, in the order of their names, played one after another on one track until they
last twenty minutes, converted three times (the best whole-process time).

Scores without meta events (every piece's midi_score.mid with its time-signature, key-signature and tempo
events taken out): bar F1 over the measure starts, the share of measures in the score's meter (as
corpus_meter.py), and the share in the score's key signature, against the score's annotations.

usage: performance_quality.py --tandrel PATH [--mv2h DIR] [--java PATH] [--musescore PATH] [--asap DIR]
                              [--work DIR] [--jobs N] [--pieces TEXT] [--half A|B] [--no-scores]
                              [--timeout S] [--json]
--mv2h names the folder of the compiled MV2H classes and BoundedAlignment.class (without it, no MV2H
scores); --pieces keeps only the pieces whose folder contains TEXT, --half those of one half.
"""
import argparse
import bisect
import collections
import concurrent.futures
import csv
import functools
import hashlib
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

import mido

import gmnscore
import shared_data

HERE = os.path.dirname(os.path.abspath(__file__))
TOLERANCE = 0.07  # seconds, for a downbeat
MV2H_FIELDS = ["Multi-pitch", "Voice", "Meter", "Value", "Harmony", "MV2H"]
PPQ = 480
QUARTER_MS = 500  # the transcriptions' MIDI files play at 120 quarter notes a minute


def half(folder):
    """A for the half that is tuned on, B for the other, by the piece's folder."""
    return "A" if hashlib.sha1(folder.encode()).digest()[0] % 2 == 0 else "B"


# ---- reading the data set


def annotations(path):
    """Beats of an annotation file: (seconds, is downbeat, time signature in effect, fifths in effect)."""
    beats, sig, fifths = [], None, None
    for line in open(path):
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 3:
            continue
        kind = fields[2].split(",")
        if len(kind) > 1 and kind[1]:
            num, den = kind[1].split("/")
            sig = (int(num), int(den))
        if len(kind) > 2 and kind[2]:
            fifths = int(kind[2])
        beats.append((float(fields[0]), kind[0] == "db", sig, fifths))
    return beats


def annotated_measures(beats):
    """(start seconds, time signature, fifths) of every annotated measure."""
    return [(t, sig, fifths) for t, down, sig, fifths in beats if down]


class TempoMap:
    """Ticks to seconds and back for a MIDI file's tempo events."""

    def __init__(self, midi):
        changes = sorted((t, msg.tempo) for t, msg in absolute(midi) if msg.type == "set_tempo")
        self.ppq = midi.ticks_per_beat
        self.ticks, self.seconds, self.tempos = [0], [0.0], [500000]
        for tick, tempo in changes:
            if tick == self.ticks[-1]:
                self.tempos[-1] = tempo
                continue
            self.seconds.append(self.to_seconds(tick))
            self.ticks.append(tick)
            self.tempos.append(tempo)

    def to_seconds(self, tick):
        i = bisect.bisect_right(self.ticks, tick) - 1
        return self.seconds[i] + (tick - self.ticks[i]) * self.tempos[i] / 1e6 / self.ppq

    def to_ticks(self, seconds):
        i = bisect.bisect_right(self.seconds, seconds) - 1
        return self.ticks[i] + (seconds - self.seconds[i]) * 1e6 * self.ppq / self.tempos[i]


def absolute(midi):
    """Every message of every track with its absolute tick, by tick."""
    events = []
    for track in midi.tracks:
        t = 0
        for msg in track:
            t += msg.time
            events.append((t, msg))
    events.sort(key=lambda e: e[0])
    return events


def played_notes(path):
    """(onset seconds, pitch) of every note of a MIDI file."""
    notes, t = [], 0.0
    for msg in mido.MidiFile(path):
        t += msg.time
        if msg.type == "note_on" and msg.velocity > 0:
            notes.append((t, msg.note))
    return notes


def key_events(midi, tempo_map):
    """(ms, tonic, 'maj'/'min') of the key signatures of a MIDI file, first at 0."""
    keys = []
    for tick, msg in absolute(midi):
        if msg.type == "key_signature":
            minor = msg.key.endswith("m")
            name = msg.key[:-1] if minor else msg.key
            tonic = "C D EF G A B".index(name[0]) + name.count("#") - name.count("b")
            keys.append((round(1000 * tempo_map.to_seconds(tick)), tonic % 12, "min" if minor else "maj"))
    return keys or [(0, 0, "maj")]


# ---- the transcriptions


def read_transcription(path):
    """A GUIDO file (gmnscore.py) or MusicXML file (notes.py) in the score form of the scoring tools."""
    if path.endswith(".gmn"):
        return gmnscore.parse(path)
    import notes
    return notes.parse_musicxml(path)


def sounding(score):
    return [n for n in score["notes"] if not n["grace"] and n["dur"] > 0]


def monotone_fit(points):
    """A non-decreasing piecewise linear function through (x, y) points (pooled adjacent violators on the
    median y of each x), extended with the slope of its ends."""
    by_x = collections.defaultdict(list)
    for x, y in points:
        by_x[x].append(y)
    blocks = []  # [x sum, y sum, count]
    for x in sorted(by_x):
        blocks.append([x, statistics.median(by_x[x]), 1])
        while len(blocks) > 1 and blocks[-2][1] / blocks[-2][2] >= blocks[-1][1] / blocks[-1][2]:
            x2, y2, c2 = blocks.pop()
            blocks[-1] = [blocks[-1][0] + x2, blocks[-1][1] + y2, blocks[-1][2] + c2]
    xs = [b[0] / b[2] for b in blocks]
    ys = [b[1] / b[2] for b in blocks]
    if len(xs) == 1:
        xs, ys = [xs[0], xs[0] + 1], [ys[0], ys[0] + 0.5]
    return xs, ys


def interpolate(xs, ys, x):
    i = min(max(bisect.bisect_right(xs, x) - 1, 0), len(xs) - 2)
    return ys[i] + (ys[i + 1] - ys[i]) * (x - xs[i]) / (xs[i + 1] - xs[i])


def performance_time(score, played):
    """The function from written quarter notes to performance seconds, through the notes."""
    written = collections.defaultdict(list)  # grace notes too: each was played
    for n in score["notes"]:
        written[n["midi"]].append(float(n["onset"]))
    heard = collections.defaultdict(list)
    for t, pitch in played:
        heard[pitch].append(t)
    # First the k-th note of a pitch with the k-th, for the pitches written as often as played.
    same = [p for p, qs in written.items() if len(qs) == len(heard.get(p, []))] or list(written)
    pairs = [(q, s) for pitch in same for q, s in zip(sorted(written[pitch]), sorted(heard.get(pitch, [])))]
    if len(pairs) < 2:
        return None
    xs, ys = monotone_fit(pairs)
    for reach in (1.0, 0.5):
        nearest = []
        for pitch, qs in written.items():
            times = sorted(heard.get(pitch, []))
            for q in qs:
                guess = interpolate(xs, ys, q)
                i = bisect.bisect_left(times, guess)
                near = [t for t in times[max(0, i - 1):i + 1] if abs(t - guess) < reach]
                if near:
                    nearest.append((q, min(near, key=lambda t: abs(t - guess))))
        if len(nearest) >= 2:
            xs, ys = monotone_fit(nearest)
    return xs, ys


def downbeat_f(written, annotated):
    """F-measure of written downbeat times against annotated ones, each matched once within TOLERANCE."""
    if not written or not annotated:
        return 0.0
    used, hits = set(), 0
    for t in annotated:
        i = bisect.bisect_left(written, t - TOLERANCE)
        while i < len(written) and written[i] <= t + TOLERANCE:
            if i not in used:
                used.add(i)
                hits += 1
                break
            i += 1
    precision, recall = hits / len(written), hits / len(annotated)
    return 2 * precision * recall / (precision + recall) if hits else 0.0


def in_effect(bars, q):
    """The bar of `bars` (start, length, sig) that holds position q."""
    starts = [b[0] for b in bars]
    return bars[max(0, bisect.bisect_right(starts, q) - 1)]


def key_at(keys, q):
    fifths = 0
    for t, k in keys:
        if t <= q:
            fifths = k
    return fifths


def written_beats(bars):
    """The beats of the written measures (quarter notes): a measure's beat is its meter's unit, or three
    of them in compound time (6/8, 9/8, 12/8, 6/4 ...)."""
    beats = []
    for start, length, (num, den) in bars:
        unit = Fraction(4, den) * (3 if num > 3 and num % 3 == 0 else 1)
        t = start
        while t < start + length:
            beats.append(t)
            t += unit
    return beats


def score_against_annotations(score, played, beats):
    """Beat and downbeat F, and per annotated measure whether the time and key signature agree."""
    fit = performance_time(score, played)
    measures = annotated_measures(beats)
    if fit is None or not score["bars"]:
        return dict(beat_f=0.0, downbeat_f=0.0, ts=[False] * len(measures), key=[False] * len(measures))
    xs, ys = fit
    notes = sounding(score)
    first, last = min(n["onset"] for n in notes), max(n["onset"] for n in notes)
    written = sorted(interpolate(xs, ys, float(start)) for start, _, _ in score["bars"] if first <= start <= last)
    ts, key = [], []
    for t, sig, fifths in measures:
        q = interpolate(ys, xs, t) if ys[-1] > ys[0] else 0
        _, _, written_sig = in_effect(score["bars"], Fraction(q).limit_denominator(96))
        ts.append(tuple(written_sig) == sig)
        key.append(key_at(score["keys"], q) == fifths)
    beat_times = sorted(interpolate(xs, ys, float(t)) for t in written_beats(score["bars"]) if first <= t <= last)
    return dict(beat_f=downbeat_f(beat_times, [t for t, _, _, _ in beats]),
                downbeat_f=downbeat_f(written, [t for t, _, _ in measures]), ts=ts, key=key)


def sub_beats_per_quarter(sig):
    """MV2H's sub-beat (its tatum) for a time signature, as its converter counts it."""
    num, den = sig
    return den / 2 if num <= 4 or num % 3 else den / 4


def transcription_midi(score, path):
    """The transcription as a MIDI file at 120 a minute: its time and key signatures, one track per voice."""
    midi = mido.MidiFile(type=1, ticks_per_beat=PPQ)
    meta = []
    previous = None
    for start, length, sig in score["bars"]:
        if sig != previous:
            meta.append((round(start * PPQ), mido.MetaMessage("time_signature", numerator=sig[0], denominator=sig[1])))
            previous = sig
    for start, fifths in score["keys"]:
        name = mido.midifiles.meta._key_signature_decode[(max(-7, min(7, fifths)), 0)]
        meta.append((round(start * PPQ), mido.MetaMessage("key_signature", key=name)))
    meta.append((0, mido.MetaMessage("set_tempo", tempo=QUARTER_MS * 1000)))
    tracks = [meta]
    voices = sorted({n["voice"] for n in sounding(score)})
    for voice in voices:
        events = []
        for n in sounding(score):
            if n["voice"] == voice:
                events.append((round(n["onset"] * PPQ), mido.Message("note_on", note=n["midi"], velocity=80)))
                events.append((round((n["onset"] + n["dur"]) * PPQ), mido.Message("note_on", note=n["midi"], velocity=0)))
        tracks.append(events)
    for channel, events in enumerate(tracks):
        events.sort(key=lambda e: (e[0], e[1].is_meta is False and e[1].velocity > 0))
        track, last = mido.MidiTrack(), 0
        for t, msg in events:
            if not msg.is_meta:
                msg = msg.copy(channel=(channel - 1) % 16)
            track.append(msg.copy(time=t - last))
            last = t
        midi.tracks.append(track)
    midi.save(path)
    first = score["bars"][0] if score["bars"] else (0, 4, (4, 4))
    full = Fraction(4 * first[2][0], first[2][1])
    upbeat = first[1] if len(score["bars"]) > 1 and first[1] < full else 0
    keys = [(round(float(t) * QUARTER_MS), (7 * fifths) % 12, "maj") for t, fifths in score["keys"]]
    return round(float(upbeat) * sub_beats_per_quarter(first[2])), keys or [(0, 0, "maj")]


def mv2h_text(args, midi, upbeat, keys, out):
    """MV2H's text of a MIDI file by its own converter, with the key lines written from `keys`."""
    run = subprocess.run([args.java, "-cp", args.mv2h, "mv2h.tools.Converter", "-i", midi, "-a", str(upbeat)],
                         capture_output=True, text=True, timeout=args.timeout)
    if run.returncode != 0:
        raise RuntimeError(f"{midi}: MV2H converter failed: {run.stderr.strip()}")
    lines = [line for line in run.stdout.splitlines() if not line.startswith("Key")]
    lines += [f"Key {tonic} {mode} {ms}" for ms, tonic, mode in keys]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def mv2h(args, truth, transcription):
    try:
        run = subprocess.run([args.java, "-cp", args.mv2h, "BoundedAlignment", truth, transcription, "100"],
                             capture_output=True, text=True, timeout=args.timeout)
    except subprocess.TimeoutExpired:
        return None
    result = {}
    for line in run.stdout.splitlines():
        name, _, value = line.partition(": ")
        if name in MV2H_FIELDS:
            result[name] = float(value)
    return result if len(result) == len(MV2H_FIELDS) else None


def ground_truth(args, folder):
    """MV2H's text of a piece's score MIDI file (cached in the work folder), its upbeat from the
    annotations."""
    path = os.path.join(args.work, folder.replace("/", "_") + ".gt.txt")
    if os.path.exists(path):
        return path
    score = os.path.join(args.asap, folder, "midi_score.mid")
    midi = mido.MidiFile(score)
    tempo_map = TempoMap(midi)
    beats = annotations(os.path.join(args.asap, folder, "midi_score_annotations.txt"))
    first_down = next(t for t, down, _, _ in beats if down)
    sig = next(sig for _, _, sig, _ in beats if sig)
    upbeat = round(tempo_map.to_ticks(first_down) / midi.ticks_per_beat * sub_beats_per_quarter(sig))
    mv2h_text(args, score, upbeat, key_events(midi, tempo_map), path + ".part")
    os.replace(path + ".part", path)
    return path


# ---- one performance


def timed_run(command, env=None, timeout=None):
    start = time.perf_counter()
    try:
        run = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, time.perf_counter() - start
    return run, time.perf_counter() - start


def convert(args, system, midi, stem):
    """Converts a MIDI file with tandrel or MuseScore; the output's path and the seconds taken, or None."""
    if system == "tandrel":
        out = stem + ".gmn"
        run, seconds = timed_run([args.tandrel, args.settings, midi, out], timeout=args.timeout)
    else:
        out = stem + ".musicxml"
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        run, seconds = timed_run([args.musescore, "-o", out, midi], env=env, timeout=args.timeout)
    ok = run is not None and run.returncode == 0 and os.path.exists(out)
    return (out if ok else None), seconds


def systems(args):
    return ["tandrel"] + (["musescore"] if args.musescore else [])


def measure_performance(args, row):
    folder, performance = row["folder"], row["midi_performance"]
    midi = os.path.join(args.asap, performance)
    beats = annotations(os.path.join(args.asap, row["performance_annotations"]))
    played = played_notes(midi)
    truth = ground_truth(args, folder) if args.mv2h else None
    result = dict(folder=folder, performance=performance, half=half(folder))
    for system in systems(args):
        stem = os.path.join(args.work, performance.replace("/", "_")[:-4] + "." + system)
        out, seconds = convert(args, system, midi, stem)
        r = dict(seconds=seconds)
        if out is None:
            r.update(failed=True, beat_f=0.0, downbeat_f=0.0, ts=[False] * len(annotated_measures(beats)),
                     key=[False] * len(annotated_measures(beats)))
        else:
            score = read_transcription(out)
            r.update(score_against_annotations(score, played, beats))
            if truth:
                upbeat, keys = transcription_midi(score, stem + ".mv2h.mid")
                mv2h_text(args, stem + ".mv2h.mid", upbeat, keys, stem + ".mv2h.txt")
                r["mv2h"] = mv2h(args, truth, stem + ".mv2h.txt")
        result[system] = r
    return result


# ---- one score without meta events


def without_meta_events(source, path):
    midi = mido.MidiFile(source)
    dropped = ("time_signature", "key_signature", "set_tempo")
    for i, track in enumerate(midi.tracks):
        kept, carried = mido.MidiTrack(), 0
        for msg in track:
            if msg.is_meta and msg.type in dropped:
                carried += msg.time
                continue
            kept.append(msg.copy(time=msg.time + carried))
            carried = 0
        midi.tracks[i] = kept
    midi.save(path)


def score_bars(folder, args):
    """The score's measures (start quarter, time signature, fifths) from its annotations, and where its
    music ends (quarter notes)."""
    midi = mido.MidiFile(os.path.join(args.asap, folder, "midi_score.mid"))
    tempo_map = TempoMap(midi)
    beats = annotations(os.path.join(args.asap, folder, "midi_score_annotations.txt"))
    quarter = lambda s: Fraction(round(tempo_map.to_ticks(s) / midi.ticks_per_beat * 48), 48)
    bars = [(quarter(t), sig, fifths) for t, sig, fifths in annotated_measures(beats)]
    end = max(t for t, _ in absolute(midi)) / midi.ticks_per_beat
    return bars, Fraction(end).limit_denominator(48)


def compare_bars(reference, end, score):
    """Bar F1 over measure starts within the music, and the shares of the reference's measures that
    start a written measure in the same meter, and that lie in the same key signature."""
    ref = {start: (sig, fifths) for start, sig, fifths in reference if start < end}
    written = {start: tuple(sig) for start, _, sig in score["bars"] if start < end}
    common = set(ref) & set(written)
    precision = len(common) / len(written) if written else 0
    recall = len(common) / len(ref) if ref else 0
    f1 = 2 * precision * recall / (precision + recall) if common else 0.0
    meter = [t in common and written[t] == ref[t][0] for t in ref]
    key = [key_at(score["keys"], t) == ref[t][1] for t in ref]
    return dict(bar_f1=f1, meter=meter, key=key)


def measure_score(args, folder):
    stem = os.path.join(args.work, folder.replace("/", "_") + ".nometa")
    midi = stem + ".mid"
    without_meta_events(os.path.join(args.asap, folder, "midi_score.mid"), midi)
    reference, end = score_bars(folder, args)
    result = dict(folder=folder, half=half(folder))
    for system in systems(args):
        out, seconds = convert(args, system, midi, stem + "." + system)
        if out is None:
            result[system] = dict(failed=True, seconds=seconds, bar_f1=0.0, meter=[False] * len(reference),
                                  key=[False] * len(reference))
        else:
            result[system] = dict(seconds=seconds, **compare_bars(reference, end, read_transcription(out)))
    return result


# ---- speed


def twenty_minutes(args, rows):
    """A performance of twenty minutes or more: the performances, in the order of their names, played one
    after another on one track (notes and pedal as recorded); and the best of three whole-process times
    of tandrel on it."""
    ppq, per_second = 480, 960  # at 120 quarter notes a minute
    chosen, events, start = [], [], 0.0
    for row in sorted(rows, key=lambda r: r["midi_performance"]):
        if start >= 1200:
            break
        t = 0.0
        for msg in mido.MidiFile(os.path.join(args.asap, row["midi_performance"])):
            t += msg.time
            if msg.type in ("note_on", "note_off", "control_change"):
                events.append((round((start + t) * per_second), msg.copy(channel=0, time=0)))
        chosen.append(row["midi_performance"])
        start += t + 1.0
    events.sort(key=lambda e: e[0])
    midi = mido.MidiFile(type=1, ticks_per_beat=ppq)
    track, last = mido.MidiTrack(), 0
    for tick, msg in events:
        track.append(msg.copy(time=tick - last))
        last = tick
    midi.tracks.append(track)
    path = os.path.join(args.work, "twenty-minutes.mid")
    midi.save(path)
    times = [convert(args, "tandrel", path, path[:-4] + f".{k}")[1] for k in range(3)]
    return dict(minutes=start / 60, notes=sum(1 for _, m in events if m.type == "note_on" and m.velocity > 0),
                seconds=min(times), performances=len(chosen))


# ---- the tables


def share(lists):
    flat = [x for xs in lists for x in xs]
    return sum(flat) / len(flat) if flat else 0.0


def mean(values):
    values = [v for v in values if v is not None]
    return statistics.mean(values) if values else None


def cell(value):
    return "-" if value is None else f"{value:.3f}"


def print_performances(args, results):
    head = ["multi-pitch", "voice", "meter", "value", "harmony", "MV2H", "beat F", "downbeat F", "time sig",
            "key sig", "s max"]
    print(f"{'performances':<24}" + "".join(f"{h:>12}" for h in head))
    for which in ("A", "B"):
        chosen = [r for r in results if r["half"] == which]
        if not chosen:
            continue
        pieces = len({r["folder"] for r in chosen})
        for system in systems(args):
            rs = [r[system] for r in chosen]
            scored = [x["mv2h"] for x in rs if x.get("mv2h")]
            cells = [mean(m[f] for m in scored) if scored else None for f in MV2H_FIELDS]
            cells += [mean(x["beat_f"] for x in rs), mean(x["downbeat_f"] for x in rs), share(x["ts"] for x in rs), share(x["key"] for x in rs),
                      max(x["seconds"] for x in rs)]
            label = f"{which} ({pieces}/{len(chosen)}) {system}"
            print(f"{label:<24}" + "".join(f"{cell(c):>12}" for c in cells))
            missing = len(rs) - len(scored)
            if args.mv2h and missing:
                print(f"   {missing} without an MV2H score (failed or out of time)")


def print_scores(args, results):
    print(f"{'scores without events':<24}" + "".join(f"{h:>12}" for h in ["bar F1", "meter", "key sig", "s max"]))
    for which in ("A", "B"):
        chosen = [r for r in results if r["half"] == which]
        if not chosen:
            continue
        for system in systems(args):
            rs = [r[system] for r in chosen]
            cells = [mean(x["bar_f1"] for x in rs), share(x["meter"] for x in rs), share(x["key"] for x in rs),
                     max(x["seconds"] for x in rs)]
            label = f"{which} ({len(chosen)}) {system}"
            print(f"{label:<24}" + "".join(f"{cell(c):>12}" for c in cells))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tandrel", required=True)
    p.add_argument("--mv2h", default=None, help="folder of the compiled MV2H classes and BoundedAlignment")
    p.add_argument("--musescore", default=None)
    p.add_argument("--java", default="java")
    p.add_argument("--asap", default=shared_data.shared("asap"))
    p.add_argument("--tools", default=shared_data.shared("tools"))
    p.add_argument("--work", default=None)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--pieces", default="")
    p.add_argument("--half", default="", help="A or B: only the pieces of that half")
    p.add_argument("--no-scores", action="store_true", help="leave out the scores without meta events")
    p.add_argument("--timeout", type=float, default=900)
    p.add_argument("--json", action="store_true")
    args = p.parse_args()
    sys.path.insert(0, os.path.join(args.tools, "midi-eval"))
    args.work = args.work or tempfile.mkdtemp(prefix="plimsor-performance-")
    os.makedirs(args.work, exist_ok=True)
    args.settings = os.path.join(args.work, "defaults.ini")
    open(args.settings, "w").close()
    with open(os.path.join(args.asap, "metadata.csv")) as f:
        rows = [r for r in csv.DictReader(f) if args.pieces in r["folder"] and args.half in ("", half(r["folder"]))]
    folders = sorted({r["folder"] for r in rows})
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        if args.mv2h:  # the ground truths first, once each
            list(pool.map(functools.partial(ground_truth, args), folders))
        performances = list(pool.map(functools.partial(measure_performance, args), rows))
        scores = [] if args.no_scores else list(pool.map(functools.partial(measure_score, args), folders))
    speed = twenty_minutes(args, rows)
    if args.json:
        print(json.dumps(dict(performances=performances, scores=scores, speed=speed), indent=1))
        return
    print_performances(args, performances)
    print()
    print_scores(args, scores)
    print(f"\na performance of {speed['minutes']:.1f} minutes ({speed['performances']} played one after another, "
          f"{speed['notes']} notes): {speed['seconds']:.3f} s (best of three)")
    print(f"(files in {args.work})")


if __name__ == "__main__":
    main()
