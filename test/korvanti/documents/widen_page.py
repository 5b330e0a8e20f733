#!/usr/bin/env python3
"""Runs COMMAND, then widens the page it wrote (--html FILE): an element
2,000 pixels wide before </body>. The browser checks run with this in front
of korvanti-cli must fail, naming the width: proof that they measure the page
the browser drew, and do not pass whatever it holds.

    widen_page.py COMMAND...
"""
import subprocess
import sys

command = sys.argv[1:]
status = subprocess.run(command).returncode
if "--html" in command:
    path = command[command.index("--html") + 1]
    with open(path, "rb") as page:
        text = page.read()
    with open(path, "wb") as page:
        page.write(text.replace(b"</body>", b"<div style=\"width:2000px\">wide</div></body>"))
sys.exit(status)
