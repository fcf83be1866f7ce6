#!/usr/bin/env python3
"""Fails naming every test of a build folder that has no time limit (ctest's TIMEOUT property).

Usage: check-time-limits.py CTEST BUILD_FOLDER
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "--show-only=json-v1", "--test-dir", build],
                             check=True, capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    unlimited = [test["name"] for test in tests
                 if not any(p["name"] == "TIMEOUT" for p in test.get("properties", []))]
    for name in unlimited:
        print(f"{name}: no time limit (TIMEOUT)")
    if not tests:
        print(f"{build}: no tests listed")
        return 1
    return 1 if unlimited else 0


if __name__ == "__main__":
    sys.exit(main())
