#!/usr/bin/env python3
"""Runs a Windows program of the 64-bit build under wine and its Linux build on the same inputs, and
compares what they write. Exit status 0 when every output agrees, 1 when one differs, 77 (skipped)
when the shared test data is missing.

  run_under_wine.py --wine WINE --work DIR vostrel --linux PROGRAM --windows PROGRAM.exe --data SHARED
  run_under_wine.py --wine WINE --work DIR tandrel --linux PROGRAM --windows PROGRAM.exe --data SHARED
  run_under_wine.py --wine WINE --work DIR kelvane --linux HOST --windows Finale.exe --examples DIR
  run_under_wine.py --wine WINE --work DIR vostrel-report --linux PROGRAM --windows PROGRAM.exe
                    --stand-in RENDERER.exe --data SHARED

vostrel writes its GUIDO files and logs in text mode, so on Windows every line ends in CR LF where
the Linux file has LF; its reports and logs name files with the Windows folder separator. Both are
the only differences allowed. tandrel and the plug-in write binary files: those must be equal byte
for byte.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
# Names that Windows programs must open as well as plain ones: a letter outside ASCII, a blank.
AWKWARD_NAMES = ["Übung", "two words"]


class Comparison:
    def __init__(self):
        self.compared = 0
        self.differences = []

    def expect_equal(self, what, linux, windows):
        self.compared += 1
        if linux != windows:
            self.differences.append(what)
            print(f"DIFFERS {what}")

    def finish(self):
        print(f"{self.compared} outputs compared, {len(self.differences)} differ")
        return 1 if self.differences or self.compared == 0 else 0


def run(command, cwd, what, environment=None):
    """Runs a command; its exit status and its standard output and error as bytes. The output goes
    through files, not pipes: a wine service that the program starts may keep a pipe open."""
    with tempfile.TemporaryFile() as stdout, tempfile.TemporaryFile() as stderr:
        status = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                                env=environment).returncode
        stdout.seek(0)
        stderr.seek(0)
        print(f"{what}: exit status {status}")
        return status, stdout.read(), stderr.read()


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def text_mode(data):
    """What the Linux program's text-mode output is on Windows."""
    return data.replace(b"\n", b"\r\n")


def windows_names(data):
    """A Windows report or log as Linux writes it: LF line ends and '/' between folders."""
    return data.replace(b"\r\n", b"\n").replace(b"\\", b"/")


def without_timing(report):
    return re.sub(rb"time: [0-9.]+ s", b"time: - s", report)


def shared_data(path, *parts):
    folder = Path(path, *parts) if path else None
    if folder is None or not folder.is_dir():
        print(f"skipped: the shared test data {'/'.join(parts)} was not found")
        sys.exit(SKIPPED)
    return folder


def musedata_inputs(corpus, folder):
    """Inputs beside the corpus: awkward names, LF and CR LF line ends, and a 0x1A byte (which ends a
    file read in text mode on Windows) in the middle of a file."""
    sample = (corpus / sorted(p.name for p in corpus.glob("*.msd"))[0]).read_bytes()
    fresh(folder)
    for name in AWKWARD_NAMES:
        (folder / f"{name}.msd").write_bytes(sample)
    lines = sample.replace(b"\r\n", b"\n")
    (folder / "lf.msd").write_bytes(lines)
    (folder / "crlf.msd").write_bytes(text_mode(lines))
    middle = sample.index(b"\n", len(sample) // 2) + 1
    (folder / "eof-byte.msd").write_bytes(sample[:middle] + b"\x1a" + sample[middle:])
    return sorted(folder.iterdir())


def compare_vostrel(args, work):
    corpus = shared_data(args.data, "corpus", "musedata", "parts")
    inputs = musedata_inputs(corpus, work / "inputs")
    comparison = Comparison()
    runs = {"linux": [str(args.linux)], "windows": [args.wine, str(args.windows)]}
    # Batch mode over the whole corpus and the extra inputs, in one process each.
    batch = {}
    for system, program in runs.items():
        folder = fresh(work / system)
        batch[system] = run(program + ["--batch", "out", str(corpus), str(work / "inputs")], folder,
                            f"{system} vostrel --batch")
    linux_status, linux_report, _ = batch["linux"]
    windows_status, windows_report, _ = batch["windows"]
    comparison.expect_equal("batch exit status", linux_status, windows_status)
    comparison.expect_equal("batch report", without_timing(linux_report),
                            without_timing(windows_names(windows_report)))
    linux_out, windows_out = work / "linux" / "out", work / "windows" / "out"
    outputs = sorted(p.name for p in linux_out.iterdir())
    comparison.expect_equal("batch output names", outputs, sorted(p.name for p in windows_out.iterdir()))
    for name in outputs:
        linux_file, windows_file = linux_out / name, windows_out / name
        windows_data = windows_file.read_bytes() if windows_file.exists() else None
        if name.endswith(".gmn"):
            comparison.expect_equal(name, text_mode(linux_file.read_bytes()), windows_data)
        elif windows_data is not None:
            comparison.expect_equal(name, linux_file.read_bytes(), windows_names(windows_data))
    # One conversion a process, on the extra inputs, with the log and output named on the command line.
    for path in inputs:
        results = {}
        for system, program in runs.items():
            folder = work / system
            status, _, _ = run(program + ["--log", f"{path.stem}.log", f"o{path.stem}.gmn", str(path)],
                               folder, f"{system} vostrel {path.name}")
            output = folder / f"{path.stem}.gmn"
            results[system] = (status, output.read_bytes() if output.exists() else None,
                               (folder / f"{path.stem}.log").read_bytes())
        (linux_status, linux_gmn, linux_log), (windows_status, windows_gmn, windows_log) = \
            results["linux"], results["windows"]
        comparison.expect_equal(f"{path.name}: exit status", linux_status, windows_status)
        comparison.expect_equal(f"{path.name}: GUIDO file",
                                None if linux_gmn is None else text_mode(linux_gmn), windows_gmn)
        comparison.expect_equal(f"{path.name}: log", linux_log, windows_names(windows_log))
    compare_help(comparison, runs, work, "vostrel")
    return comparison.finish()


def windows_path(path):
    """The name wine gives a Linux path (its drive Z: is the Linux root)."""
    return "Z:" + str(path.resolve()).replace("/", "\\")


def compare_vostrel_report(args, work):
    """The batch report of the Windows program into a folder with a blank and a letter outside ASCII
    in its name, the renderer started through CreateProcessW. No Windows node runs under wine, so a
    stand-in for node.exe "draws" by copying the pictures that the Linux renderer drew in the Linux
    program's run of the same batch; the pages must be equal, and every picture present."""
    corpus = shared_data(args.data, "corpus", "musedata", "parts")
    inputs = fresh(work / "inputs")
    shutil.copy(corpus / sorted(p.name for p in corpus.glob("*.msd"))[0], inputs / f"{AWKWARD_NAMES[0]} {AWKWARD_NAMES[1]}.msd")
    shutil.copy(corpus / "op018n1-01-p3-viola.msd", inputs / "viola.msd")
    report = f"{AWKWARD_NAMES[1]} {AWKWARD_NAMES[0]}"
    comparison = Comparison()
    linux = fresh(work / "linux")
    linux_status, linux_stdout, _ = run([str(args.linux), "--batch", report, "--report", str(inputs)], linux,
                                        "linux vostrel --batch --report")
    programs = fresh(work / f"bin {AWKWARD_NAMES[0]}")
    for name in ("vostrel.exe", "vostrel.dll"):
        shutil.copy(args.windows.parent / name, programs / name)
    (programs / "gmn2svg.mjs").write_text("// the stand-in renderer reads no script\n")
    node = fresh(work / "node")
    shutil.copy(args.stand_in, node / "node.exe")
    environment = dict(os.environ, WINEPATH=windows_path(node),
                       RENDERER_STAND_IN_PICTURES=windows_path(linux / report))
    windows = fresh(work / "windows")
    windows_status, windows_stdout, windows_stderr = run(
        [args.wine, str(programs / "vostrel.exe"), "--batch", report, "--report", str(inputs)], windows,
        "windows vostrel --batch --report", environment)
    comparison.expect_equal("exit status", linux_status, windows_status)
    comparison.expect_equal("standard output", without_timing(linux_stdout),
                            without_timing(windows_names(windows_stdout)))
    comparison.expect_equal("standard error", b"", windows_stderr)
    call = (windows / "renderer-call.txt").read_text(encoding="utf-8").splitlines()
    script = os.path.relpath(programs / "gmn2svg.mjs", windows / report)
    comparison.expect_equal("the renderer's command line", call[0] if call else None,
                            f'{windows_path(node / "node.exe")} "{script}" --thumbnail 240 '
                            f"--list {call[0].split()[-1] if call else ''}")
    comparison.expect_equal("the renderer's folder", call[1] if len(call) > 1 else None,
                            windows_path(windows / report))
    linux_out, windows_out = linux / report, windows / report
    for page in ("index.html", "gmn2svg.log"):
        comparison.expect_equal(page, (linux_out / page).read_bytes(), windows_names((windows_out / page).read_bytes()))
    pictures = sorted(p.name for p in linux_out.iterdir() if p.suffix in (".svg", ".png"))
    comparison.expect_equal("pictures drawn", len(pictures) > 2 and any(p.endswith("-thumbnail.png") for p in pictures),
                            True)
    for name in pictures:
        windows_file = windows_out / name
        comparison.expect_equal(name, (linux_out / name).read_bytes(),
                                windows_file.read_bytes() if windows_file.exists() else None)
    return comparison.finish()


def compare_help(comparison, runs, work, name):
    """On Windows "/?" asks for the help that --help gives on Linux."""
    _, linux_help, _ = run(runs["linux"] + ["--help"], work, f"linux {name} --help")
    status, windows_help, _ = run(runs["windows"] + ["/?"], work, f"windows {name} /?")
    comparison.expect_equal(f"{name} /?: exit status and help text", (0, linux_help),
                            (status, windows_help.replace(b"\r\n", b"\n")))


def compare_tandrel(args, work):
    midi = shared_data(args.data, "midi", "real")
    comparison = Comparison()
    inputs = sorted(midi.glob("*.mid"))
    awkward = fresh(work / "inputs") / f"{AWKWARD_NAMES[0]} {AWKWARD_NAMES[1]}.mid"
    awkward.write_bytes(inputs[0].read_bytes())
    runs = {"linux": [str(args.linux)], "windows": [args.wine, str(args.windows)]}
    folders = {system: fresh(work / system) for system in runs}
    for path in inputs + [awkward]:
        results = {}
        for system, program in runs.items():
            output = folders[system] / f"{path.stem}.gmn"
            status, stdout, _ = run(program + ["no-settings.ini", str(path), output.name], folders[system],
                                    f"{system} tandrel {path.name}")
            results[system] = (status, stdout.replace(b"\r\n", b"\n"),
                               output.read_bytes() if output.exists() else None)
        comparison.expect_equal(f"{path.name}: exit status, version line, GUIDO file", results["linux"],
                                results["windows"])
    return comparison.finish()


# Exports of the example scores: (score, options of kelvane-host).
KELVANE_EXPORTS = [
    ("example.json", []),
    ("song.json", []),
    ("song.json", ["--lyrics", "--debug-info", "--no-beaming"]),
    ("song.json", ["--no-comments", "--no-staff-numbers", "--no-line-breaks", "--font-size", "14"]),
]


def compare_kelvane(args, work):
    comparison = Comparison()
    runs = {"linux": [str(args.linux)], "windows": [args.wine, str(args.windows)]}
    folders = {system: fresh(work / system) for system in runs}
    for number, (score, options) in enumerate(KELVANE_EXPORTS):
        results = {}
        for system, program in runs.items():
            output = folders[system] / f"export-{number}.gmn"
            status, _, _ = run(program + [str(Path(args.examples, score))] + options + ["-o", output.name],
                               folders[system], f"{system} kelvane {score} {' '.join(options)}")
            results[system] = (status, output.read_bytes() if output.exists() else None)
        comparison.expect_equal(f"{score} {' '.join(options)}: exit status and GUIDO file", results["linux"],
                                results["windows"])
    compare_help(comparison, runs, folders["linux"], "kelvane-host")
    return comparison.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wine", required=True)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("program", choices=["vostrel", "vostrel-report", "tandrel", "kelvane"])
    parser.add_argument("--linux", required=True, type=Path)
    parser.add_argument("--windows", required=True, type=Path)
    parser.add_argument("--data")
    parser.add_argument("--examples")
    parser.add_argument("--stand-in", type=Path)
    args = parser.parse_args()
    compare = {"vostrel": compare_vostrel, "vostrel-report": compare_vostrel_report, "tandrel": compare_tandrel,
               "kelvane": compare_kelvane}
    return compare[args.program](args, args.work / args.program)


if __name__ == "__main__":
    sys.exit(main())
