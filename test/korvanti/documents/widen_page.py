#!/usr/bin/env python3
"""Runs COMMAND, then widens the page it wrote (--html FILE): an element
2,000 pixels wide before </body>; with --in-a-cell an element 200 pixels
wide in the label cell of the first chart row of a set's page; with
--squeeze the set page's tables free to break their words anywhere and to
shrink their columns to a letter. The browser checks run with this in front
of korvanti-cli must fail, naming what does not fit: proof that they measure
the page the browser drew, and do not pass whatever it holds.

    widen_page.py [--in-a-cell|--squeeze] COMMAND...
"""
import subprocess
import sys

command = sys.argv[1:]
how = command[0] if command[:1] in (["--in-a-cell"], ["--squeeze"]) else None
if how:
    command = command[1:]
status = subprocess.run(command).returncode
if "--html" in command:
    path = command[command.index("--html") + 1]
    with open(path, "rb") as page:
        text = page.read()
    if how == "--in-a-cell":
        widened = text.replace(b"</th><td><svg", b"<span style=\"display:inline-block;width:200px;height:1px\"></span>"
                               b"</th><td><svg", 1)
    elif how == "--squeeze":
        widened = text.replace(b"</style>", b".grid th,.grid td{overflow-wrap:anywhere!important;"
                               b"white-space:normal!important;min-width:0!important}</style>", 1)
    else:
        widened = text.replace(b"</body>", b"<div style=\"width:2000px\">wide</div></body>")
    if widened == text:
        sys.exit("widen_page.py: nothing to widen in " + path)
    with open(path, "wb") as page:
        page.write(widened)
sys.exit(status)
