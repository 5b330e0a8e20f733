#!/usr/bin/env python3
"""A link of another user in a sticky folder that everyone may write is
followed by no output of korvanti-cli, wherever it stands on the path.

    check_shared_links.py RESULT_FILE -- COMMAND...

COMMAND is korvanti-cli (run as root). For each output (--save, --export,
--json, --html, --csv) and each place of the link (the file's own name, or a
folder on its path), a link that the user "nobody" put into a sticky folder
that everyone may write points at root's file or folder; korvanti-cli, with
RESULT_FILE loaded, must refuse to write through it ("Cannot save file!",
exit status 1) and leave root's file as it was and no file beside it.
Without root the links cannot belong to another user: the check is skipped
(exit status 77).
"""
import os
import shutil
import subprocess
import sys
import tempfile

NOBODY = 65534
OUTPUTS = [
    ["--save"],
    ["--export"],
    ["--json"],
    ["--html"],
    ["--add", "{result}", "--csv"],
]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    result_file = os.path.abspath(sys.argv[1])
    command = sys.argv[sys.argv.index("--") + 1:]
    if os.geteuid() != 0:
        print("SKIP: links of another user need root to be made")
        sys.exit(77)
    top = tempfile.mkdtemp(prefix="kv-shared-links-")
    try:
        os.chmod(top, 0o755)
        shared = os.path.join(top, "shared")
        victim = os.path.join(top, "victim")
        for output in OUTPUTS:
            for place in ("file", "folder"):
                for folder in (shared, victim):
                    shutil.rmtree(folder, ignore_errors=True)
                    os.mkdir(folder)
                os.chmod(shared, 0o1777)
                secret = os.path.join(victim, "secret.conf")
                with open(secret, "w") as f:
                    f.write("secret")
                if place == "file":
                    link = os.path.join(shared, "out")
                    os.symlink(secret, link)
                    target = link
                else:
                    link = os.path.join(shared, "d")
                    os.symlink(victim, link)
                    target = os.path.join(link, "secret.conf")
                os.lchown(link, NOBODY, NOBODY)
                arguments = [a.format(result=result_file) for a in output] + [target]
                run = subprocess.run(command + ["--load", result_file] + arguments, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, timeout=60)
                what = "%s through a link that is the %s's" % (output[-1], place)
                if run.returncode != 1 or b"Cannot save file!" not in run.stderr:
                    fail("%s: status %d, stderr %r" % (what, run.returncode, run.stderr))
                with open(secret) as f:
                    if f.read() != "secret":
                        fail("%s: root's file was written" % what)
                if sorted(os.listdir(victim)) != ["secret.conf"] or os.listdir(shared) != [os.path.basename(link)]:
                    fail("%s: a file was left: %r %r" % (what, os.listdir(victim), os.listdir(shared)))
                print("%s: refused" % what)
    finally:
        shutil.rmtree(top, ignore_errors=True)


main()
