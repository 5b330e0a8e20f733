#!/usr/bin/env python3
"""Interrupts korvanti-cli's disk test while its test file exists.

    check_interrupt.py FOLDER SIGNAL:STATUS... -- COMMAND...

For each SIGNAL:STATUS, COMMAND (korvanti-cli with its arguments, and
whatever runs it, testing the drive of its current folder) runs in a folder
of its own below FOLDER, all of them side by side: each spends most of its
time in the disk test's pauses. As soon as its DiskTest.Dat exists, SIGNAL
(INT, TERM, HUP, QUIT, PIPE...) goes to the command's process group, as a
terminal's Ctrl+C does; the command must then end with STATUS and leave no
test file behind.

STATUS "ignored" starts the command with SIGNAL ignored, as nohup or a
script's `trap ''` do: the command must then still run a second after
SIGNAL, and end with 143 and no test file at a SIGTERM.
"""
import concurrent.futures
import os
import signal
import subprocess
import sys
import time


def check(folder, signal_name, status, command):
    """Runs one case; returns None when it holds, else what went wrong."""
    os.makedirs(folder, exist_ok=True)
    test_file = os.path.join(folder, "DiskTest.Dat")
    if os.path.exists(test_file):
        os.remove(test_file)
    sent = getattr(signal, "SIG" + signal_name)
    ignored = status == "ignored"

    def ignore_signal():
        signal.signal(sent, signal.SIG_IGN)

    process = subprocess.Popen(command, cwd=folder, start_new_session=True, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, preexec_fn=ignore_signal if ignored else None)
    deadline = time.monotonic() + 120
    while not os.path.exists(test_file):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            out, err = process.communicate()
            return "no test file appeared; status %r, stderr %r" % (process.returncode, err)
        time.sleep(0.02)
    os.killpg(process.pid, sent)
    if ignored:
        time.sleep(1)
        if process.poll() is not None:
            return "ended with %r at the ignored SIG%s" % (process.returncode, signal_name)
        signal_name, status = "TERM", "143"
        os.killpg(process.pid, signal.SIGTERM)
    try:
        out, err = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return "still running 60 s after SIG%s" % signal_name
    if process.returncode != int(status):
        return "ended with %r, not %s; stderr %r" % (process.returncode, status, err)
    if os.path.exists(test_file):
        os.remove(test_file)
        return "the test file was left behind"
    return None


def main():
    separator = sys.argv.index("--")
    folder, cases, command = sys.argv[1], sys.argv[2:separator], sys.argv[separator + 1:]
    cases = [case.split(":") for case in cases]
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(cases)) as pool:
        results = pool.map(lambda case: check(os.path.join(folder, "%s-%s" % tuple(case)), case[0], case[1], command),
                           cases)
        failures = 0
        for (signal_name, status), problem in zip(cases, results):
            if problem:
                failures += 1
                print("FAIL: SIG%s (%s): %s" % (signal_name, status, problem), file=sys.stderr)
            else:
                print("SIG%s (%s): as expected, no test file left" % (signal_name, status))
    sys.exit(1 if failures else 0)


main()
