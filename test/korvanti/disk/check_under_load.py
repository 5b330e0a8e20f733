#!/usr/bin/env python3
"""A real disk run while a busy process runs on every processor.

    check_under_load.py FOLDER -- COMMAND...

Starts one spinning process per processor this script may use, runs COMMAND
(korvanti-cli testing a drive whose folder is FOLDER) in FOLDER, stops the
spinners, and checks that the report's CPU usage lies between 0 and 100
percent. Under load the old figure, a probe's slowdown, went far below 0.
"""
import os
import re
import subprocess
import sys

SPIN = "while True:\n    pass\n"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    folder = sys.argv[1]
    command = sys.argv[sys.argv.index("--") + 1:]
    count = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)
    spinners = [subprocess.Popen([sys.executable, "-c", SPIN]) for _ in range(count)]
    try:
        result = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=240)
    except subprocess.TimeoutExpired:
        fail("the disk run did not end within 240 s")
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()
    out = result.stdout.decode("latin-1")
    if result.returncode != 0:
        fail("status %d, stderr %r" % (result.returncode, result.stderr))
    found = re.search(r"^CPU usage +(-?[0-9]+)  percent $", out, re.MULTILINE)
    if found is None:
        fail("no CPU usage line in %r" % out)
    usage = int(found.group(1))
    print("CPU usage with %d busy process%s: %d percent" % (count, "" if count == 1 else "es", usage))
    if not 0 <= usage <= 100:
        fail("CPU usage %d is outside 0..100" % usage)
    if os.path.exists(os.path.join(folder, "DiskTest.Dat")):
        fail("the test file was left behind")


if __name__ == "__main__":
    main()
