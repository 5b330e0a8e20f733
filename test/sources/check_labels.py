#!/usr/bin/env python3
"""Every test of a build carries LABELS, by which the presets choose where it
runs (cmake/UnitTests.cmake lists them).

    check_labels.py CTEST BUILD-DIR
"""
import json
import subprocess
import sys

KNOWN = {"unit", "script", "wine", "gui", "browser", "ansible", "fuzz", "release", "root", "slow", "interop", "simulation"}


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], stdout=subprocess.PIPE,
                             check=True, timeout=120).stdout
    problems = []
    tests = json.loads(listing)["tests"]
    for test in tests:
        labels = [p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"]
        labels = [label for value in labels for label in value if label]
        if not labels:
            problems.append("%s: no LABELS" % test["name"])
        for label in labels:
            if label not in KNOWN:
                problems.append("%s: the label %r is none of %s" % (test["name"], label, sorted(KNOWN)))
    if problems or not tests:
        print("\n".join(problems) or "no tests listed", file=sys.stderr)
        sys.exit(1)
    print("%d tests, each with labels" % len(tests))


if __name__ == "__main__":
    main()
