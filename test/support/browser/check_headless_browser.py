#!/usr/bin/env python3
"""headless_browser.py with stand-ins for the browser: one that is missing,
one that ends at once, one that never answers. Each start fails with a
BrowserError that says why, and leaves neither a process nor a profile.
A start also removes the profile that a killed check left, and only that.

    check_headless_browser.py
"""
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import headless_browser  # noqa: E402

headless_browser.STEP_SECONDS = 2

# (name, the stand-in's script or None for no file, a text the error names)
CASES = [
    ("missing", None, "No such file"),
    ("ends at once", "echo 'cannot open display' >&2\nexit 1\n", "cannot open display"),
    ("never answers", "exec sleep 1000\n", "nothing within 2 s"),
]


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as status:
            return status.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def check_stale_profiles(work, failures):
    """A profile whose check was killed goes at the next start; a running
    check's profile, a link and a file of such names stay, and so do folders
    named with an id that no process can have."""
    tempfile.tempdir = os.path.join(work, "stale")
    os.mkdir(tempfile.tempdir)
    ended = subprocess.Popen(["true"])
    ended.wait()
    prefix = headless_browser.PROFILE_PREFIX
    killed = os.path.join(tempfile.tempdir, "%s%d-x1" % (prefix, ended.pid))
    os.makedirs(os.path.join(killed, "Default"))
    kept = ["%s%d-x2" % (prefix, os.getppid()), "%s%d-x3" % (prefix, ended.pid), "%s%d-x4" % (prefix, ended.pid)]
    os.mkdir(os.path.join(tempfile.tempdir, kept[0]))
    os.symlink(work, os.path.join(tempfile.tempdir, kept[1]))
    open(os.path.join(tempfile.tempdir, kept[2]), "w").close()
    # Names anyone can make in the shared temporary folder, with no process's
    # id in them: left alone, and no reason for the start to fail.
    for planted in ("%s99999999999999999999-x5" % prefix, "%s\u00b2-x6" % prefix):
        os.mkdir(os.path.join(tempfile.tempdir, planted))
        kept.append(planted)
    try:
        headless_browser.HeadlessBrowser(os.path.join(work, "missing"))
    except headless_browser.BrowserError:
        pass
    left = sorted(os.listdir(tempfile.tempdir))
    if left != sorted(kept):
        failures.append("stale profiles: left %s, expected %s" % (left, sorted(kept)))


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        # The profiles go to a folder of this check's own, to be counted.
        tempfile.tempdir = os.path.join(work, "tmp")
        os.mkdir(tempfile.tempdir)
        for name, script, expected in CASES:
            executable = os.path.join(work, name.replace(" ", "-"))
            pid_file = executable + ".pid"
            if script is not None:
                with open(executable, "w") as out:
                    out.write("#!/bin/sh\necho $$ >'%s'\n%s" % (pid_file, script))
                os.chmod(executable, stat.S_IRWXU)
            started = time.monotonic()
            try:
                headless_browser.HeadlessBrowser(executable)
                failures.append("%s: the browser started" % name)
                continue
            except headless_browser.BrowserError as error:
                message = str(error)
            if expected not in message:
                failures.append("%s: the error %r does not say %r" % (name, message, expected))
            if time.monotonic() - started > 30:
                failures.append("%s: the start took %.0f s to fail" % (name, time.monotonic() - started))
            if os.path.exists(pid_file):
                with open(pid_file) as pids:
                    pid = int(pids.read())
                if running(pid):
                    failures.append("%s: the browser's process %d still runs" % (name, pid))
                    os.kill(pid, signal.SIGKILL)
            left = os.listdir(tempfile.tempdir)
            if left:
                failures.append("%s: left behind in the temporary folder: %s" % (name, left))
        check_stale_profiles(work, failures)
    if failures:
        print("FAIL: " + "\nFAIL: ".join(failures))
        sys.exit(1)
    print("every failed start said why and left nothing behind")


if __name__ == "__main__":
    main()
