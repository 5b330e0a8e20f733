#!/usr/bin/env python3
"""Interrupts korvanti-cli's disk test while its test file exists.

    check_interrupt.py FOLDER SIGNAL STATUS -- COMMAND...

COMMAND (korvanti-cli with its arguments, and whatever runs it) runs in
FOLDER and tests a drive whose test file is FOLDER/DiskTest.Dat. As soon as
that file exists, SIGNAL (INT, TERM, HUP, QUIT, PIPE...) goes to the command's
process group, as a terminal's Ctrl+C does; the command must then end with
STATUS and leave no test file behind.

STATUS "ignored" starts the command with SIGNAL ignored, as nohup or a
script's `trap ''` do: the command must then still run a second after
SIGNAL, and end with 143 and no test file at a SIGTERM.
"""
import os
import signal
import subprocess
import sys
import time


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    folder, signal_name, status = sys.argv[1:4]
    command = sys.argv[sys.argv.index("--") + 1:]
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
            fail("no test file appeared; status %r, stderr %r" % (process.returncode, err))
        time.sleep(0.02)
    os.killpg(process.pid, sent)
    if ignored:
        time.sleep(1)
        if process.poll() is not None:
            fail("ended with %r at the ignored SIG%s" % (process.returncode, signal_name))
        signal_name, status = "TERM", "143"
        os.killpg(process.pid, signal.SIGTERM)
    try:
        out, err = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        fail("still running 60 s after SIG%s" % signal_name)
    if process.returncode != int(status):
        fail("ended with %r, not %s; stderr %r" % (process.returncode, status, err))
    if os.path.exists(test_file):
        os.remove(test_file)
        fail("the test file was left behind")
    print("SIG%s: status %s, no test file left" % (signal_name, status))


main()
