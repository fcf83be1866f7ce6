#!/usr/bin/env python3
"""Checks the Windows binaries of one build against what a Windows machine without MinGW, and the
Finale program, need of them: the exports are exactly those of the Linux build (undecorated), the
plug-in imports exactly the nine host functions by ordinal and the six Win32 calls, no binary needs a
DLL beyond the Windows system ones and the project's own, the plug-in carries its dialog and version
resources and every program its manifest.

usage: check_binaries.py OBJDUMP NM WINDOWS_BUILD_DIR LINUX_VOSTREL LINUX_PLIMSOR LINUX_KELVANE
"""
import re
import subprocess
import sys
from pathlib import Path

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "comdlg32.dll"}
HOST_ORDINALS = {2, 4, 9, 15, 16, 18, 29, 33, 49}
PLUGIN_WIN32_IMPORTS = {
    "user32.dll": {"CheckDlgButton", "GetDlgItemTextA", "GetWindowTextA", "MessageBoxA", "SetDlgItemTextA"},
    "comdlg32.dll": {"GetSaveFileNameA"},
}
RT_DIALOG, RT_VERSION, RT_MANIFEST = 5, 16, 24
OPTIONS_DIALOG = 101


class PeFile:
    """What `objdump -p` tells of one PE file: imports, exports and resources."""

    def __init__(self, objdump, path):
        self.path = path
        text = subprocess.run([objdump, "-p", str(path)], check=True, capture_output=True, text=True).stdout
        self.imports = self._imports(text)
        self.export_names, self.export_ordinals = self._exports(text)
        self.resources = self._resources(text)

    @staticmethod
    def _imports(text):
        """DLL name (lower case): the names and ordinals imported from it."""
        imports = {}
        section = re.search(r"^The Import Tables.*?(?=^The |\Z)", text, re.M | re.S)
        current = set()
        for line in (section.group(0) if section else "").splitlines():
            match = re.match(r"\s*DLL Name: (\S+)", line)
            if match:
                current = imports.setdefault(match.group(1).lower(), set())
                continue
            match = re.match(r"\t([0-9a-f]+)\t\s*[0-9a-f]+\s+(\S+)", line)
            if match:
                # An import by ordinal has no name; its entry holds the ordinal in the low 16 bits.
                current.add(int(match.group(1), 16) & 0xFFFF if match.group(2) == "<none>" else match.group(2))
        return imports

    @staticmethod
    def _exports(text):
        """The exported names, and the ordinals of every export (named or not)."""
        _, _, name_table = text.partition("[Ordinal/Name Pointer] Table")
        names = set(re.findall(r"^\t\[\s*\d+\] (\S+)$", name_table, re.M))
        ordinals = {int(ordinal) for ordinal, rva in
                    re.findall(r"\+base\[\s*(\d+)\] ([0-9a-f]+) Export RVA", text) if int(rva, 16) != 0}
        return names, ordinals

    @staticmethod
    def _resources(text):
        """(type, id) of every resource, from the resource directory's tree."""
        found = set()
        resource_type = None
        for indent, identifier in re.findall(r"^[0-9a-f]+( +)Entry: ID: 0x([0-9a-f]+)", text, re.M):
            if len(indent) == 3:
                resource_type = int(identifier, 16)
            elif len(indent) == 5:
                found.add((resource_type, int(identifier, 16)))
        return found


def linux_exports(nm, library):
    out = subprocess.run([nm, "-D", "--defined-only", "--format=posix", str(library)],
                         check=True, capture_output=True, text=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip()}


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, what):
        print(("ok      " if condition else "FAILED  ") + what)
        if not condition:
            self.failures.append(what)


def main(objdump, nm, build_dir, linux_vostrel, linux_plimsor, linux_kelvane):
    build = Path(build_dir)
    libraries = {  # Windows file: (its Linux counterpart, the project's DLLs it may import)
        "bin/vostrel.dll": (linux_vostrel, set()),
        "bin/plimsor.dll": (linux_plimsor, set()),
        "bin/kelvane.fxt": (linux_kelvane, {"finale.exe"}),
    }
    programs = {  # Windows program: the project's DLLs it may import, the ordinals it exports
        "bin/vostrel.exe": ({"vostrel.dll"}, set()),
        "bin/tandrel.exe": ({"plimsor.dll"}, set()),
        "bin/Finale.exe": (set(), HOST_ORDINALS),
    }
    checks = Checks()
    files = {name: PeFile(objdump, build / name) for name in list(libraries) + list(programs)}
    for name, (linux, own_dlls) in libraries.items():
        pe = files[name]
        expected = linux_exports(nm, linux)
        checks.expect(pe.export_names == expected,
                      f"{name} exports {sorted(pe.export_names)}, as on Linux {sorted(expected)}")
        checks.expect(len(pe.export_ordinals) == len(expected),
                      f"{name} exports {len(pe.export_ordinals)} entries, all of them by name")
    for name, (own_dlls, ordinals) in programs.items():
        pe = files[name]
        checks.expect(not pe.export_names and pe.export_ordinals == ordinals,
                      f"{name} exports no name and the ordinals {sorted(ordinals)} (has "
                      f"{sorted(pe.export_names)} and {sorted(pe.export_ordinals)})")
        checks.expect((RT_MANIFEST, 1) in pe.resources, f"{name} carries its manifest")
    for name, pe in files.items():
        own = (libraries.get(name) or programs.get(name))[0 if name in programs else 1]
        extra = set(pe.imports) - SYSTEM_DLLS - own
        checks.expect(not extra, f"{name} needs only Windows system DLLs and {sorted(own)} (also needs "
                                 f"{sorted(extra)})")

    plugin = files["bin/kelvane.fxt"]
    host_imports = plugin.imports.get("finale.exe", set())
    checks.expect(host_imports == HOST_ORDINALS,
                  f"kelvane.fxt imports from Finale.exe the ordinals {sorted(HOST_ORDINALS)} and nothing "
                  f"else (imports {sorted(host_imports, key=str)})")
    for dll, functions in PLUGIN_WIN32_IMPORTS.items():
        imported = plugin.imports.get(dll, set())
        checks.expect(imported == functions,
                      f"kelvane.fxt imports from {dll} exactly {sorted(functions)} (imports {sorted(imported)})")
    checks.expect((RT_DIALOG, OPTIONS_DIALOG) in plugin.resources, "kelvane.fxt carries dialog 101")
    checks.expect(any(kind == RT_VERSION for kind, _ in plugin.resources), "kelvane.fxt carries a version resource")

    print(f"{len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
