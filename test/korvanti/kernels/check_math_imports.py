#!/usr/bin/env python3
"""Whetstone's and the Floating point unit's library functions come from the
system's C runtime in a Windows build.

    check_math_imports.py OBJDUMP PROGRAM.exe...

Reads each program's import tables (OBJDUMP -p) and fails when one of the
functions is not imported from msvcrt.dll, that is, when the build linked a
static copy of it instead.
"""
import re
import subprocess
import sys

FUNCTIONS = ["sin", "cos", "atan", "exp", "log", "pow", "tanh", "tan", "log10", "frexp", "sqrt",
             "_j0", "_j1", "_jn"]
LIBRARY = "msvcrt.dll"


def imports(objdump, program):
    """The functions each DLL gives `program`, by the DLL's name in lower case."""
    text = subprocess.run([objdump, "-p", program], check=True, stdout=subprocess.PIPE).stdout.decode("latin-1")
    tables = {}
    current = None
    for line in text.splitlines():
        named = re.match(r"^\s*DLL Name: (\S+)\s*$", line)
        if named:
            current = tables.setdefault(named.group(1).lower(), set())
            continue
        entry = re.match(r"^\s+[0-9a-f]+\s+[0-9]+\s+(\S+)\s*$", line)
        if entry and current is not None:
            current.add(entry.group(1))
        elif not line.strip():
            current = None
    return tables


def main():
    objdump = sys.argv[1]
    failures = 0
    for program in sys.argv[2:]:
        tables = imports(objdump, program)
        if not tables:
            print("FAIL: %s: no import table read" % program)
            failures += 1
            continue
        have = tables.get(LIBRARY, set())
        missing = [name for name in FUNCTIONS if name not in have]
        if missing:
            print("FAIL: %s: not imported from %s, so linked statically: %s" % (program, LIBRARY, " ".join(missing)))
            failures += 1
        else:
            print("%s: %s from %s" % (program, " ".join(FUNCTIONS), LIBRARY))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
