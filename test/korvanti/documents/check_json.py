#!/usr/bin/env python3
"""Reads korvanti-cli's JSON back with Python's own parser and checks it.

    check_json.py roundtrip -- COMMAND...   the table and both descriptions,
                                            every byte of their texts, and
                                            JSON -> result file -> JSON
    check_json.py run -- COMMAND...         a measured run: medians, spreads,
                                            factors and the saved file
    check_json.py copies -- COMMAND...      --copies: each test's copies median
                                            and scaling, single scores stored
    check_json.py detect -- COMMAND...      --detect against the system's own
                                            figures (natively /proc, os-release,
                                            uname and sysfs; under Wine what
                                            Wine reports)

COMMAND is korvanti-cli with whatever runs it (cmake/wine-run.sh PREFIX for
the Windows build). Texts are bytes: each character of a JSON string is the
byte of the same number.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

CRLF = b"\r\n"
FIELDS = ["brand", "model", "motherboard", "cpu", "internal-clock", "external-clock", "cache-size",
          "cache-type", "ram-size", "ram-type", "ram-speed", "os"]
DRIVE_FIELDS = ["harddisk", "controller", "driver"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run(command, *args):
    result = subprocess.run(list(command) + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=600)
    check(result.returncode == 0, "%s exited with %d: %r" % (args, result.returncode, result.stderr))
    return result.stdout


def parse(data):
    # Strict: no NaN or Infinity, nothing after the document.
    def refuse(name):
        fail("not JSON: " + name)
    return json.loads(data.decode("ascii"), parse_constant=refuse)


def as_bytes(text):
    check(all(ord(c) < 256 for c in text), "a character above 255 in %r" % text)
    return text.encode("latin-1")


def check_letter(value):
    match = re.match(rb"\s*([+-]?)(\d*)", value)
    number = int(match.group(2) or b"0")
    if match.group(1) == b"-":
        number = -number
    return bytes([ord("A") + (number % 2**32) % 9])


def result_file(cells, texts, drives):
    """A result file of records, the end-of-results line, texts and drives."""
    out = b"".join(code + value + check_letter(value) for code, value in cells)
    out += CRLF + b"x" + b" " * 11
    for text in texts:
        out += CRLF + text
    for drive in drives:
        for text in drive:
            out += CRLF + text
    return out


def side_from_json(side):
    cells = [(as_bytes(c["code"]), as_bytes(c["value"])) for c in side["cells"]]
    texts = [as_bytes(side["description"][f]) for f in FIELDS]
    drives = [[as_bytes(d["letter"])] + [as_bytes(d[f]) for f in DRIVE_FIELDS]
              for d in side["description"]["drives"]]
    return cells, texts, drives


def roundtrip(command, folder):
    # Every byte but NUL and the line breaks, spread over texts of 63.
    every = bytes(b for b in range(1, 256) if b not in (10, 13))
    chunks = [every[i:i + 63] for i in range(0, len(every), 63)]
    texts = (chunks + [b""] * 12)[:12]
    texts[11] = b'"quoted" \\ back\\slash \x7f\xff'
    mine_cells = [(b"d", b"  12345678"), (b"w", b"      4321"), (b"m", b"     99999"),
                  (b"C", b"     50000")] + [(b" ", b"%10d" % (40000 + i)) for i in range(5)]
    mine_cells.append((b" ", b"        -5"))  # the CPU usage, signed
    mine_cells.append((b"\xe9", b"        -1"))  # any code passes when its check letter matches
    drives = [[b"C", chunks[3][:20], b"", b"\x01\x7f\x80\xa0\xfe"], [b"E", b"tab\there", b"ctl\x1b[0m", b"d"]]
    other_cells = [(b"d", b"   6172839"), (b"m", b"         0")]
    mine = result_file(mine_cells, texts, drives)
    other = result_file(other_cells, [b"Other", b"", b"", b"\xc0\xc1"] + [b""] * 8, [])
    paths = {name: os.path.join(folder, name) for name in ("mine.kvr", "other.kvr", "again.kvr", "out.json")}
    open(paths["mine.kvr"], "wb").write(mine)
    open(paths["other.kvr"], "wb").write(other)

    out = run(command, "--load", paths["mine.kvr"], "--compare", paths["other.kvr"], "--json", "-")
    document = parse(out)
    check(document["run"] is None, "no run, yet run is %r" % document["run"])
    check(side_from_json(document["thisComputer"]) == (mine_cells, texts, drives), "this computer differs")
    check(side_from_json(document["otherComputer"]) == (other_cells, [b"Other", b"", b"", b"\xc0\xc1"] + [b""] * 8,
                                                          []), "other computer differs")
    scores = [c["score"] for c in document["thisComputer"]["cells"]]
    check(scores == [12345678, 4321, 99999, 50000] + list(range(40000, 40005)) + [-5, 2**32 - 1], "scores %r" % scores)

    # The same to a file, then the table and texts back through a result file.
    run(command, "--load", paths["mine.kvr"], "--compare", paths["other.kvr"], "--json", paths["out.json"])
    check(open(paths["out.json"], "rb").read() == out, "--json FILE differs from --json -")
    open(paths["again.kvr"], "wb").write(result_file(*side_from_json(document["thisComputer"])))
    again = parse(run(command, "--load", paths["again.kvr"], "--compare", paths["other.kvr"], "--json", "-"))
    check(again == document, "JSON -> result file -> JSON changed the document")


def run_check(command, folder):
    saved = os.path.join(folder, "run.kvr")
    document = parse(run(command, "--queens", "--crunch", "--repeat", "3", "--min-time", "0.05", "--run",
                         "--save", saved, "--json", "-"))
    build = document["build"]
    check(sorted(build) == ["mathLibrary", "program", "target", "version"] and build["program"] == "korvanti-cli"
          and re.match(r"^[0-9]+\.[0-9]+", build["version"]), "build %r" % build)
    # Each target names its own system's mathematics library.
    libraries = {"linux-x86_64": "glibc libm", "windows-x86": "msvcrt.dll", "windows-x64": "msvcrt.dll"}
    check(libraries.get(build["target"]) == build["mathLibrary"], "build %r" % build)
    measured = document["run"]
    check(measured["repeat"] == 3 and measured["minTime"] == 0.05, "settings %r" % measured)
    tests = measured["tests"]
    check([t["code"] for t in tests] == ["q", "n"], "tests %r" % tests)
    cells = document["thisComputer"]["cells"]
    for test, cell, count in zip(tests, cells, (3000, 600000)):
        scores = test["scores"]
        check(len(scores) == 3, "three scores: %r" % test)
        check(test["median"] == sorted(scores)[1], "median %r" % test)
        check(test["min"] == min(scores) and test["max"] == max(scores), "min and max %r" % test)
        check(abs(test["spreadPercent"] - 100.0 * (max(scores) - min(scores)) / test["median"]) <= 0.005,
              "spread %r" % test)
        # Three measurements: [min, max], which holds the median with 3/4.
        check(test["interval"] == {"low": min(scores), "high": max(scores), "coverage": 0.75}, "interval %r" % test)
        factor = test["factor"]
        check(factor >= 1 and factor & (factor - 1) == 0 and test["loops"] == count * factor, "factor %r" % test)
        check(cell["code"] == test["code"] and cell["score"] == test["median"], "stored %r %r" % (cell, test))
        check("copies" not in test and "scaling" not in test, "copies without --copies %r" % test)
    records = open(saved, "rb").read().split(CRLF)[0]
    check(records == b"".join(as_bytes(c["code"]) + as_bytes(c["value"]) + check_letter(as_bytes(c["value"]))
                              for c in cells), "saved records %r" % records)


def copies_check(command, folder):
    """--copies 2: every test also has its copies' median and the scaling;
    the table and the result file keep the single scores."""
    saved = os.path.join(folder, "copies.kvr")
    document = parse(run(command, "--dhrystone", "--memory", "--copies", "2", "--repeat", "3", "--min-time",
                         "0.05", "--run", "--save", saved, "--json", "-"))
    tests = document["run"]["tests"]
    cells = document["thisComputer"]["cells"]
    check([t["code"] for t in tests] == ["d", "m"], "tests %r" % tests)
    for test, cell in zip(tests, cells):
        check(test["copies"] == 2 and test["copiesMedian"] > 0, "copies %r" % test)
        check(test["scaling"] == round(test["copiesMedian"] / test["median"], 2), "scaling %r" % test)
        copied = test["copiesScores"]
        check(test["copiesInterval"] == {"low": min(copied), "high": max(copied), "coverage": 0.75},
              "copies' interval %r" % test)
        check(cell["score"] == test["median"], "stored %r %r" % (cell, test))
    records = open(saved, "rb").read().split(CRLF)[0]
    check(records == b"".join(as_bytes(c["code"]) + as_bytes(c["value"]) + check_letter(as_bytes(c["value"]))
                              for c in cells), "saved records %r" % records)
    one = parse(run(command, "--queens", "--copies", "1", "--run", "--json", "-"))["run"]["tests"][0]
    check(one["copies"] == 1 and "copiesMedian" not in one and "scaling" not in one, "one copy %r" % one)
    check("interval" not in one, "an interval of one measurement %r" % one)


def clean(text):
    return " ".join(text.split())


def registry(command, key, name):
    """A value as Wine reports it, through its own reg program."""
    out = subprocess.run(list(command[:-1]) + ["reg", "query", key, "/v", name], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode("latin-1")
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == name and parts[1].startswith("REG_"):
            value = parts[2].strip()
            return str(int(value, 16)) if parts[1] == "REG_DWORD" else value
    return ""


def sysfs_model(device_number):
    """The model of a block device as sysfs tells it, "" for none."""
    path = os.path.realpath("/sys/dev/block/%d:%d" % (os.major(device_number), os.minor(device_number)))
    if not os.path.isdir(path):
        return ""
    if os.path.exists(os.path.join(path, "partition")):
        path = os.path.dirname(path)
    for name in ("model", "name"):
        try:
            model = clean(open(os.path.join(path, "device", name), "rb").read().decode("latin-1").split("\n")[0])
        except OSError:
            continue
        if model:
            return model
    return ""


def detect(command, folder):
    windows = command[-1].lower().endswith(".exe")
    drive = ["--drive", "C"] if windows else ["--drive", "D=" + folder]
    description = parse(run(command, *drive, "--detect", "--json", "-"))["thisComputer"]["description"]
    drives = description["drives"]
    cpu, ram, os_text = description["cpu"], description["ram-size"], description["os"]
    meminfo = open("/proc/meminfo").read()
    mem_kb = int(re.search(r"^MemTotal:\s+(\d+) kB", meminfo, re.M).group(1))
    if windows:
        # Whatever the storage query tells; Wine's drives usually tell nothing.
        check(all(d["letter"] == "C" and d["harddisk"] for d in drives), "drives %r" % drives)
        cpu_key = r"HKLM\HARDWARE\DESCRIPTION\System\CentralProcessor\0"
        expected_cpu = clean(registry(command, cpu_key, "ProcessorNameString"))
        version_key = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"
        major = registry(command, version_key, "CurrentMajorVersionNumber")
        if major:
            numbers = major + "." + registry(command, version_key, "CurrentMinorVersionNumber")
        else:
            numbers = registry(command, version_key, "CurrentVersion")
        numbers += "." + registry(command, version_key, "CurrentBuildNumber")
        product = registry(command, version_key, "ProductName")
        wine = subprocess.run(list(command[:-1]) + ["--version"], stdout=subprocess.PIPE).stdout.decode()
        wine_version = re.match(r"wine-(\S+)", wine).group(1)
        check(product.split()[-1] in os_text and "(" + numbers + ")" in os_text
              and os_text.endswith(" on Wine " + wine_version),
              "os %r, Wine reports %r %r %r" % (os_text, product, numbers, wine_version))
    else:
        cpuinfo = open("/proc/cpuinfo").read()
        model = re.search(r"^model name\s*:(.*)$", cpuinfo, re.M)
        expected_cpu = clean(model.group(1)) if model else cpu
        release = {}
        for path in ("/etc/os-release", "/usr/lib/os-release"):
            if os.path.exists(path):
                for line in open(path):
                    key, _, value = line.strip().partition("=")
                    release[key] = value.strip("\"'")
                break
        uname = os.uname()
        expected_os = clean(release.get("PRETTY_NAME", "") + ", " + uname.sysname + " " + uname.release)[:63]
        check(os_text == expected_os, "os %r, the system says %r" % (os_text, expected_os))
        model = sysfs_model(os.stat(folder).st_dev)[:63]
        expected_drives = [{"letter": "D", "harddisk": model, "controller": "", "driver": ""}] if model else []
        check(drives == expected_drives, "drives %r, sysfs says %r" % (drives, model))
        # glibc reads the caches on its own.
        getconf = subprocess.run(["getconf", "LEVEL1_DCACHE_SIZE"], stdout=subprocess.PIPE).stdout.strip()
        if getconf.isdigit() and int(getconf) > 0:
            size = int(getconf)
            shown = "%d MB" % (size >> 20) if size % (1 << 20) == 0 else "%d kB" % (size >> 10)
            check(description["cache-size"].startswith("L1d " + shown),
                  "cache-size %r, getconf says L1d %s" % (description["cache-size"], shown))
    check(cpu != "" and cpu == expected_cpu[:63], "cpu %r, the system says %r" % (cpu, expected_cpu))
    check(ram == "%d MB" % (mem_kb // 1024), "ram-size %r, MemTotal is %d kB" % (ram, mem_kb))
    print("cpu: %s\ncache-size: %s\nram-size: %s\nos: %s\ndrives: %r" % (cpu, description["cache-size"], ram, os_text,
                                                                    drives))


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    what, command = sys.argv[1], sys.argv[3:]
    with tempfile.TemporaryDirectory(prefix="kv-json-") as folder:
        {"roundtrip": lambda: roundtrip(command, folder), "run": lambda: run_check(command, folder),
         "copies": lambda: copies_check(command, folder),
         "detect": lambda: detect(command, folder)}[what]()
    print("ok")


if __name__ == "__main__":
    main()
