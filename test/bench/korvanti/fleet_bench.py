#!/usr/bin/env python3
"""How long korvanti-cli takes over 1,000 result files: the report, the CSV
and the page, each alone and all three in one run. Run by hand:

    /usr/bin/python3 test/bench/korvanti/fleet_bench.py build/native/korvanti/cli/korvanti-cli [COUNT] [ROUNDS]

Half the files are result files (.kvr), half korvanti-cli's JSON with a
measured run of three measurements and copies; each has seven scores and a
drive. Prints the best of ROUNDS (default 5) wall-clock and processor times of
each command.
"""
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "korvanti", "documents"))
from check_json import result_file  # noqa: E402

CODES = "dwqcnfm"


def make_files(folder, count):
    for i in range(count):
        scores = [(code, 1000 + 37 * i + 1009 * k) for k, code in enumerate(CODES)]
        drive = [512000 - i, 400000, 300000, 360000, 290000, 170000, 6]
        if i % 2 == 0:
            cells = [(c.encode(), b"%10d" % n) for c, n in scores]
            cells += [(b"C" if k == 0 else b" ", b"%10d" % v) for k, v in enumerate(drive)]
            texts = [b"Host", b"%04d" % i] + [b"x86-64, 8 cores"] + [b""] * 9
            data = result_file(cells, texts, [[b"C", b"NVMe SSD 1 TB", b"", b""]])
            name = "m%04d.kvr" % i
        else:
            cells = [{"code": c, "value": "%10d" % n, "score": n} for c, n in scores]
            cells += [{"code": "C" if k == 0 else " ", "value": "%10d" % v, "score": v} for k, v in enumerate(drive)]
            tests = [{"code": c, "name": c, "loops": 1, "factor": 1, "median": n, "min": n - 3, "max": n + 5,
                      "spreadPercent": 0.8, "scores": [n - 3, n, n + 5], "copies": 8, "copiesMedian": 7 * n,
                      "scaling": 7.0} for c, n in scores]
            data = json.dumps({"schema": 1,
                               "thisComputer": {"cells": cells, "description": {"brand": "Host", "model": "%04d" % i,
                                                                                "cpu": "x86-64, 8 cores",
                                                                                "drives": []}},
                               "otherComputer": {"cells": [], "description": {"drives": []}},
                               "run": {"minTime": 1, "repeat": 3, "tests": tests},
                               "runTime": "2026-12-13T04:%02d:00Z" % (i % 60), "processors": 8},
                              indent=2).encode()
            name = "m%04d.json" % i
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def best(command, rounds):
    """The best wall-clock time, and the best processor time (user and
    system), of ROUNDS runs: on a busy machine the second shows the work."""
    times = []
    cpu = []
    for _ in range(rounds):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
        if result.returncode != 0:
            sys.exit("%s gave %d: %r" % (command, result.returncode, result.stderr[-500:]))
    return min(times), min(cpu)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cli = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory(prefix="korvanti-fleet-bench-") as folder:
        files = os.path.join(folder, "files")
        os.mkdir(files)
        make_files(files, count)
        size = sum(os.path.getsize(os.path.join(files, f)) for f in os.listdir(files))
        out = os.path.join(folder, "out")
        print("%d files, %.1f MB; best of %d runs" % (count, size / 1e6, rounds))
        for name, extra in (("report", []), ("CSV", ["--csv", out + ".csv"]), ("page", ["--html", out + ".html"]),
                            ("report, CSV and page", ["--csv", out + ".csv", "--html", out + ".html"])):
            seconds, cpu = best([cli, "--add", files] + extra, rounds)
            print("  %-22s %6.3f s   (processor time %.3f s)" % (name, seconds, cpu))
        print("  page: %.1f MB, CSV: %.1f MB" % (os.path.getsize(out + ".html") / 1e6, os.path.getsize(out + ".csv") / 1e6))


if __name__ == "__main__":
    main()
