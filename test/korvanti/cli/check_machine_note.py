#!/usr/bin/env python3
"""korvanti-cli's note on a machine whose processors differ.

    check_machine_note.py -- COMMAND...

Pins spinning processes to the last processor this script may use,
runs COMMAND (a measured korvanti-cli run), stops them, and checks that the
report says the processors ran at different speeds, lists each of them,
names the busy one (below 85 % of the fastest, and the slowest of them) and
says that the scores will not repeat. On a machine of one processor there is
nothing to compare and the test passes at once.

The inequality has to show through whatever else the machine runs. Linux
shares a processor among sessions before it shares it among their processes
(autogroups): spinners in the check's own session would count against
korvanti-cli's share on every processor, and a busy process elsewhere would
then even the processors out. So each spinner runs in a session of its own,
and where the system allows (root), at the highest priority, the session's
too: korvanti-cli then gets next to nothing of the busy processor and at
least its share of the others, whatever the load; four of them do that.
Where the system does not allow it, their number does: each session gets an
equal share of the busy processor, so that with twelve korvanti-cli's is a
thirteenth there and its first turn there comes later than its visit ends,
while the work that is not pinned moves to the other processors. (Twelve at
the highest priority slow everything that has to pass the busy processor:
the check then took five times as long.)
"""
import os
import re
import subprocess
import sys
import time

SPIN = "while True:\n    pass\n"
SPINNERS_AT_HIGHEST_PRIORITY = 4
SPINNERS = 12


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    command = sys.argv[sys.argv.index("--") + 1:]
    processors = sorted(os.sched_getaffinity(0))
    if len(processors) < 2:
        print("one processor: nothing to compare")
        return
    busy = processors[-1]

    def spin_there():
        os.setsid()
        os.sched_setaffinity(0, {busy})
        try:
            os.setpriority(os.PRIO_PROCESS, 0, -20)
            with open("/proc/self/autogroup", "w") as group:
                group.write("-20")
        except OSError:
            pass  # not allowed, or no autogroups: the spinners' number does it

    def start_spinner():
        return subprocess.Popen([sys.executable, "-c", SPIN], preexec_fn=spin_there)

    spinners = [start_spinner()]
    try:
        highest = os.getpriority(os.PRIO_PROCESS, spinners[0].pid) == -20
        while len(spinners) < (SPINNERS_AT_HIGHEST_PRIORITY if highest else SPINNERS):
            spinners.append(start_spinner())
        # The spinners' interpreters start first, so that they spin by then.
        time.sleep(1.0)
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()
    out = result.stdout.decode("latin-1")
    if result.returncode != 0:
        fail("status %d, stderr %r" % (result.returncode, result.stderr))
    if "The processors ran the same code at different speeds just before this run:\n" not in out:
        fail("no note with processor %d busy:\n%s" % (busy, out))
    speeds = {int(n): int(p) for n, p in re.findall(r"^  processor (\d+) +(\d+) % of the fastest$", out, re.MULTILINE)}
    if sorted(speeds) != processors or max(speeds.values()) != 100:
        fail("processors %r in:\n%s" % (speeds, out))
    if speeds[busy] >= 85 or speeds[busy] != min(speeds.values()):
        fail("processor %d busy, but not the one named: %r in:\n%s" % (busy, speeds, out))
    if "scores from it will not repeat" not in out:
        fail("no word that scores will not repeat:\n%s" % out)
    print("processor %d busy: %r" % (busy, speeds))


if __name__ == "__main__":
    main()
