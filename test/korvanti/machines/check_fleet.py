#!/usr/bin/env python3
"""Runs korvanti-cli on a set of machines and reads its outputs back.

    check_fleet.py outputs -- COMMAND...   --add of result files, JSON and a
                                           folder, a bad file among them:
                                           stderr, exit status, the report,
                                           the CSV read with Python's csv
                                           module and the JSON with its json
                                           module

    check_fleet.py page -- COMMAND...      pages of 3 and of 50 machines in
                                           headless chromium (Debian's) and a
                                           strict HTML5 parse: every label and
                                           value rendered, a missing file
                                           named with its reason, no script,
                                           the table of every machine, the
                                           descriptions one row per
                                           description; and of 1,000 machines
                                           (the benchmark's files): under
                                           1 MB, every machine's row, the
                                           charts' highest and lowest 50. At
                                           360 and 1280 pixels nothing beyond
                                           its cell or the window, no word of
                                           a table broken over lines (one
                                           wider than its cell may be
                                           excepted); and of host and file
                                           names wider than a phone

COMMAND is korvanti-cli with whatever runs it.
"""
import csv
import io
import json
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "documents"))
from xml.etree import ElementTree  # noqa: E402,F401
from check_json import check, fail, parse, result_file  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "browser"))
import headless_browser  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "korvanti"))
import fleet_bench  # noqa: E402

TESTS = ["Dhrystone 2.1 Performance", "Whetstone Performance", "Eight queens problem", "Matrix operations",
         "Number crunch performance", "Floating point performance", "Memory throughput"]


def value(number):
    return b"%10d" % number


def kvr(scores, brand=b"", model=b"", drive=None):
    cells = [(code.encode(), value(n)) for code, n in scores]
    if drive:
        cells += [(drive[0].encode() if i == 0 else b" ", value(v)) for i, v in enumerate(drive[1])]
    texts = [brand, model] + [b""] * 10
    return result_file(cells, texts, [])


def run(command, *args):
    return subprocess.run(list(command) + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def outputs_check(command, folder):
    # Baseline "base": d 1000, w 200, q 50. Worked by hand:
    #   fast (Acme One): d 2000, w 800, q 400 -> ratios 2, 4, 8: index 400 on 3 tests
    #   again (Acme One, from JSON, label gets " (2)"): d 500, w 100 -> 0.5, 0.5: 50 on 2
    #   lone: m 10 only -> n/a, 0 tests, and a drive C
    write(os.path.join(folder, "base.kvr"), kvr([("d", 1000), ("w", 200), ("q", 50)]))
    write(os.path.join(folder, "fast.kvr"), kvr([("d", 2000), ("w", 800), ("q", 400)], b"Acme", b"One"))
    sub = os.path.join(folder, "more")
    os.mkdir(sub)
    write(os.path.join(sub, "z-lone.kvr"), kvr([("m", 10)], drive=("C", [7, 6, 5, 4, 3, 2, -1])))
    write(os.path.join(folder, "again.kvr"), kvr([("d", 500), ("w", 100)], b"Acme", b"One"))
    result = run(command, "--load", os.path.join(folder, "again.kvr"), "--json", os.path.join(sub, "again.json"))
    check(result.returncode == 0, "--json of again.kvr: %r" % result.stderr)
    # Its run found the processors uneven: the set marks it with the run's note.
    again_path = os.path.join(sub, "again.json")
    with open(again_path, "rb") as data:
        again = json.loads(data.read().decode("utf-8"))
    again["run"] = {"machine": {"processorSpeeds": [{"processor": 0, "percent": 100}, {"processor": 1, "percent": 60}],
                                "uneven": True, "stealPercent": None}, "tests": []}
    write(again_path, json.dumps(again).encode("utf-8"))
    uneven_note = ("The processors ran the same code at different speeds just before this run:\n"
                   "  processor 0     100 % of the fastest\n  processor 1      60 % of the fastest\n"
                   "Something else runs on this machine or its host: scores from it will not repeat.")
    write(os.path.join(sub, "broken.json"), b'{"schema": 1, "thisComputer": ')
    write(os.path.join(sub, "notes.txt"), b"ignored")
    csv_path = os.path.join(folder, "fleet.csv")
    json_path = os.path.join(folder, "fleet.json")
    result = run(command, "--add", os.path.join(folder, "base.kvr"), "--add", os.path.join(folder, "fast.kvr"),
                 "--add", sub, "--baseline", "base", "--csv", csv_path, "--json", json_path)
    stderr = result.stderr.decode("latin-1")
    check(result.returncode == 1, "a skipped file gives 1, not %d" % result.returncode)
    check(stderr.splitlines() == ["korvanti-cli: skipped %s: is not JSON (syntax error while parsing value - "
                                  "unexpected end of input; expected '[', '{', or a literal)"
                                  % os.path.join(sub, "broken.json")] or
          (len(stderr.splitlines()) == 1 and "broken.json: is not JSON" in stderr), "stderr %r" % stderr)

    report = result.stdout.decode("latin-1").splitlines()
    # The table and its notes fit 132 columns; the skipped files' paths are as long as they are.
    table_lines = report[:report.index("Skipped:")]
    check(all(len(line) <= 132 for line in table_lines), "a report line over 132 columns")
    rows = [line for line in report[1:5]]
    check([r[:28].rstrip() for r in rows] == ["  Acme One", "* base", " !Acme One (2)", "  z-lone"],
          "report order %r" % rows)
    check("\n".join(report).find("! a noisy machine: its scores will not repeat. What its run said of it:\n"
                                 "  Acme One (2):\n    " + uneven_note.replace("\n", "\n    ") + "\n") >= 0,
          "the noisy machine's note in the report %r" % report)
    check([r.split()[-2:] for r in rows] == [["400.0", "3"], ["100.0", "3"], ["50.0", "2"], ["n/a", "0"]],
          "report index %r" % rows)
    check(any("broken.json: is not JSON" in line for line in report), "the report lists the skipped file")

    with open(csv_path, "rb") as data:
        raw = data.read()
    check(raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""), "CSV lines end with CR LF")
    table = list(csv.reader(io.StringIO(raw.decode("utf-8"), newline="")))
    header = table[0]
    drive = ["C: " + name for name in ["Read max", "Read average", "Read min", "Write max", "Write average",
                                       "Write min", "CPU usage"]]
    check(header == ["label", "file"] + TESTS + drive + ["index", "index tests", "machine note", "skipped"],
          "header %r" % header)
    check(all(len(row) == len(header) for row in table), "rows of another length")
    by_label = {row[0]: dict(zip(header, row)) for row in table[1:] if row[0]}
    check(sorted(by_label) == ["Acme One", "Acme One (2)", "base", "z-lone"], "labels %r" % sorted(by_label))
    check(by_label["Acme One"]["Eight queens problem"] == "400" and by_label["Acme One"]["index"] == "400.00",
          "Acme One %r" % by_label["Acme One"])
    check(by_label["Acme One (2)"]["file"] == os.path.join(sub, "again.json") and
          by_label["Acme One (2)"]["index"] == "50.00" and by_label["Acme One (2)"]["index tests"] == "2" and
          by_label["Acme One (2)"]["machine note"] == uneven_note.replace("\n", "\r\n") and by_label["base"]["machine note"] == "",
          "Acme One (2) %r" % by_label["Acme One (2)"])
    check(by_label["z-lone"]["index"] == "" and by_label["z-lone"]["C: CPU usage"] == "-1" and
          by_label["z-lone"]["Memory throughput"] == "10" and by_label["z-lone"]["Dhrystone 2.1 Performance"] == "",
          "z-lone %r" % by_label["z-lone"])
    skipped = [row for row in table[1:] if not row[0]]
    check(len(skipped) == 1 and skipped[0][1].endswith("broken.json") and skipped[0][-1].startswith("is not JSON"),
          "skipped rows %r" % skipped)

    with open(json_path, "rb") as data:
        document = parse(data.read())
    check(document["schema"] == 1 and document["runTime"] is None and document["processors"] >= 1,
          "schema, runTime, processors %r" % {k: document.get(k) for k in ("schema", "runTime", "processors")})
    machines = document["machines"]
    check([m["label"] for m in machines] == ["base", "Acme One", "Acme One (2)", "z-lone"],
          "machines %r" % [m["label"] for m in machines])
    check([m["baseline"] for m in machines] == [True, False, False, False], "baseline flags")
    check([m["index"] for m in machines] == [100.0, 400.0, 50.0, None], "indexes")
    check(machines[1]["scores"] == {"d": 2000, "w": 800, "q": 400, "c": None, "n": None, "f": None, "m": None},
          "scores %r" % machines[1]["scores"])
    check(machines[3]["drives"] == [{"letter": "C", "results": [7, 6, 5, 4, 3, 2, -1]}], "drives")
    check(len(document["skippedFiles"]) == 1, "skippedFiles %r" % document["skippedFiles"])

    # Measured machines: the verdicts against the baseline and a regression,
    # after the table in the report, in columns after "skipped" in the CSV,
    # as "verdicts" and "regression" in the JSON.
    measured = os.path.join(folder, "measured")
    os.mkdir(measured)
    for n, d in ((1, 1000), (2, 900)):
        write(os.path.join(measured, "r%d.json" % n),
              machine_json("Box", [("d", d)], "2026-0%d-01T10:00:00Z" % n,
                           [("d", [d - 6, d - 3, d, d + 2, d + 5], 1, 0)]))
    write(os.path.join(measured, "old.kvr"), kvr([("d", 950)]))
    result = run(command, "--add", measured, "--baseline", "Box", "--csv", csv_path, "--json", json_path)
    check(result.returncode == 0, "--add of measured machines: %r" % result.stderr)
    report = result.stdout.decode("latin-1").splitlines()
    check(all(len(line) <= 132 for line in report), "a report line over 132 columns: %r" % report)
    verdicts = report.index("Against the baseline, by the measurements: each test's ratio of medians with its 95 % "
                            "interval,")
    interval = r"\[0\.8\d\d, 0\.9\d\d\]"
    expected = ["  old: n/a: no measurements \\(a \\.kvr file keeps none\\)",
                r"  Box \(2\): index 90\.0 \[8\d\.\d, 9\d\.\d\]",
                r"    Dhrystone    0\.900  %s    p 0\.008   slower" % interval,
                "Regressions: a machine's latest run slower than its run before, by the verdict:",
                r"  Box \(2\): 2026-02-01T10:00:00Z against 2026-01-01T10:00:00Z",
                r"    Dhrystone    0\.900  %s    p 0\.008" % interval]
    shown = report[verdicts + 3:]
    check(len(shown) == len(expected) and all(re.fullmatch(e, line) for e, line in zip(expected, shown)),
          "the verdicts in the report %r" % report[verdicts:])
    with open(csv_path, "rb") as data:
        table = list(csv.reader(io.StringIO(data.read().decode("utf-8"), newline="")))
    header = table[0]
    check(header[:header.index("skipped") + 3] == ["label", "file"] + TESTS + ["index", "index tests", "machine note",
                                                                              "skipped", "index low", "index high"] and
          header[-3:] == ["verdicts n/a", "regression against", "regression"] and
          all(len(row) == len(header) for row in table), "the CSV's verdict columns %r" % header)
    rows = {row[0]: dict(zip(header, row)) for row in table[1:]}
    check(rows["Box (2)"]["Dhrystone 2.1 Performance verdict"] == "slower" and
          rows["Box (2)"]["Dhrystone 2.1 Performance ratio"] == "0.9000" and
          re.fullmatch("Dhrystone 0.900 " + interval, rows["Box (2)"]["regression"]) and
          rows["old"]["verdicts n/a"] == "n/a: no measurements (a .kvr file keeps none)" and
          rows["Box"]["Dhrystone 2.1 Performance verdict"] == "", "the CSV's verdicts %r" % rows)
    with open(json_path, "rb") as data:
        machines = parse(data.read())["machines"]
    check([m["label"] for m in machines] == ["old", "Box", "Box (2)"] and machines[1]["verdicts"] is None and
          machines[2]["verdicts"]["tests"][0]["verdict"] == "slower" and
          machines[2]["regression"]["against"] == "2026-01-01T10:00:00Z" and
          machines[0]["verdicts"]["notApplicable"] == "n/a: no measurements (a .kvr file keeps none)",
          "the JSON's verdicts %r" % machines)

    # This computer after --run keeps its measurements too: 4 of them against
    # the 5 of a file can give a verdict, whichever it is.
    result = run(command, "--dhrystone", "--min-time", "0.01", "--repeat", "4", "--run",
                 "--add", os.path.join(measured, "r1.json"), "--csv", "-")
    table = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
    rows = [dict(zip(table[0], row)) for row in table[1:]]
    check(result.returncode == 0 and [row["label"] for row in rows] == ["This computer", "Box"] and
          rows[1].get("Dhrystone 2.1 Performance verdict") in ("faster", "slower", "~") and
          rows[1].get("verdicts n/a") == "", "a run's measurements in the set: %r %r" % (result.stderr, rows))

    # --baseline by number, one that names nothing, CSV to stdout.
    result = run(command, "--add", os.path.join(folder, "base.kvr"), "--add", os.path.join(folder, "fast.kvr"),
                 "--baseline", "2", "--csv", "-")
    check(result.returncode == 0, "--baseline 2: %r" % result.stderr)
    rows = list(csv.reader(io.StringIO(result.stdout.decode("latin-1"), newline="")))
    check([(r[0], r[-4]) for r in rows[1:]] == [("base", "25.00"), ("Acme One", "100.00")], "by number %r" % rows)
    result = run(command, "--add", os.path.join(folder, "base.kvr"), "--baseline", "nobody")
    check(result.returncode == 1 and b"--baseline 'nobody' names no machine" in result.stderr,
          "an unknown baseline: %r" % result.stderr)
    # A folder without result files is named, with status 1; so is an empty one.
    empty = os.path.join(folder, "empty")
    os.mkdir(empty)
    for path in (empty, os.path.join(folder, "notes-only")):
        if path != empty:
            os.mkdir(path)
            write(os.path.join(path, "notes.txt"), b"not a result")
        result = run(command, "--add", path)
        check(result.returncode == 1 and result.stderr.decode("latin-1").splitlines() ==
              ["korvanti-cli: skipped %s: is a folder without result files (.kvr or .json)" % path],
              "--add of a folder without result files: %d %r" % (result.returncode, result.stderr))
    # --missing: the reason for the next --add's file when it does not exist,
    # and only then (a damaged file keeps the reader's reason).
    gone = os.path.join(folder, "gone.json")
    result = run(command, "--missing", "unreachable: no route", "--add", gone,
                 "--missing", "the run failed", "--add", os.path.join(sub, "broken.json"),
                 "--add", os.path.join(folder, "also-gone.json"), "--csv", "-")
    rows = list(csv.reader(io.StringIO(result.stdout.decode("latin-1"), newline="")))
    # (The system's own reason after "cannot be opened:" differs between builds.)
    check(result.returncode == 1 and [(r[1], r[-1][:17]) for r in rows[1:]] ==
          [(gone, "unreachable: no r"), (os.path.join(sub, "broken.json"), "is not JSON (synt"),
           (os.path.join(folder, "also-gone.json"), "cannot be opened:")],
          "--missing: %d %r" % (result.returncode, rows))
    # The same bad file to --load keeps Load's message.
    result = run(command, "--load", os.path.join(folder, "missing.kvr"))
    check(result.returncode == 1 and result.stderr.strip() == b"Couldn't open file!", "--load %r" % result.stderr)


def machine_json(label_model, scores, run_time=None, runs=()):
    """A schema-1 document of one machine: SCORES [(code, n)], RUNS
    [(code, [measurements], copies, copies score)]."""
    tests = [{"code": code, "name": code, "loops": 1, "factor": 1, "median": sorted(ms)[len(ms) // 2],
              "min": min(ms), "max": max(ms), "spreadPercent": 0, "scores": ms, "copies": copies,
              "copiesMedian": together, "scaling": 1.0} for code, ms, copies, together in runs]
    return json.dumps({
        "schema": 1,
        "thisComputer": {"cells": [{"code": c, "value": "%10d" % n, "score": n} for c, n in scores],
                         "description": {"brand": "", "model": label_model, "drives": []}},
        "otherComputer": {"cells": [], "description": {"drives": []}},
        "run": {"minTime": 1, "repeat": 3, "tests": tests} if tests else None,
        "runTime": run_time, "processors": 4,
        "build": {"program": "korvanti-cli", "version": "9.9", "target": "x", "mathLibrary": "y"},
    }).encode("ascii")


def grouped(number):
    return "{:,}".format(number)


# Run in the page as the browser laid it out: what does not fit. Each element
# stays inside the table cell it is in, and inside the window unless a box
# that scrolls (the wide tables') holds it; no element's content is wider
# than the element, unless it scrolls; the page itself does not scroll
# sideways. Also the narrowest chart bar.
FITS = r"""(function () {
  var problems = [], root = document.documentElement, width = window.innerWidth;
  function name(e) {
    return '<' + e.tagName.toLowerCase() + (e.getAttribute('class') ? ' class=' + e.getAttribute('class') : '') +
      '> ' + JSON.stringify((e.textContent || '').trim().slice(0, 40));
  }
  var all = document.body.getElementsByTagName('*'), scrolls = new Set(), i, e;
  for (i = 0; i < all.length; i++) {
    if (getComputedStyle(all[i]).overflowX != 'visible') scrolls.add(all[i]);
  }
  function scrolled(e) {
    for (var up = e.parentElement; up && up != document.body; up = up.parentElement) if (scrolls.has(up)) return true;
    return false;
  }
  for (i = 0; i < all.length; i++) {
    e = all[i];
    var r = e.getBoundingClientRect();
    if (!r.width && !r.height) continue;
    var cell = e.parentElement && e.parentElement.closest('td,th');
    if (cell) {
      var c = cell.getBoundingClientRect();
      if (r.left < c.left - 1 || r.right > c.right + 1)
        problems.push(name(e) + ' reaches beyond its cell (' + Math.round(r.left) + '..' + Math.round(r.right) +
                      ' in ' + Math.round(c.left) + '..' + Math.round(c.right) + ')');
    }
    if (e.clientWidth && e.scrollWidth > e.clientWidth + 1 && !scrolls.has(e))
      problems.push('the content of ' + name(e) + ' is ' + e.scrollWidth + ' px wide in ' + e.clientWidth);
    if (!scrolled(e) && (r.left < -1 || r.right > width + 1))
      problems.push(name(e) + ' reaches beyond the window (' + Math.round(r.left) + '..' + Math.round(r.right) + ')');
  }
  if (root.scrollWidth > root.clientWidth)
    problems.push('the page is ' + root.scrollWidth + ' px wide in ' + root.clientWidth);
  // The tables read across: no word of theirs broken over lines (a break
  // after a hyphen or a folder's slash is a word's end).
  var broken = [], range = document.createRange();
  [].forEach.call(document.querySelectorAll('table.grid'), function (table) {
    var walk = document.createTreeWalker(table, NodeFilter.SHOW_TEXT), node, word, words = /[^\s\/-]+[\/-]?/g;
    while ((node = walk.nextNode())) {
      while ((word = words.exec(node.data))) {
        range.setStart(node, word.index);
        range.setEnd(node, word.index + word[0].length);
        var tops = new Set(), wide = 0;
        [].forEach.call(range.getClientRects(), function (r) { if (r.width) { tops.add(Math.round(r.top)); wide += r.width; } });
        // A word wider than its cell may ever be cannot stand whole in it.
        var most = parseFloat(getComputedStyle(node.parentElement.closest('td,th') || table).maxWidth);
        if (tops.size > 1 && !(wide > most)) broken.push(JSON.stringify(word[0]) + ' in ' + name(node.parentElement));
      }
    }
  });
  if (broken.length)
    problems.push(broken.length + ' words of the tables broken over lines: ' + broken.slice(0, 4).join('; '));
  var bars = [].map.call(document.querySelectorAll('svg.bar'), function (e) { return e.getBoundingClientRect().width; });
  return {width: width, problems: problems.length, first: problems.slice(0, 6),
          narrowest: bars.length ? Math.min.apply(null, bars) : null};
})()"""


# What the page shows as tables: the rows of the table of every machine (each
# cell's text), each chart's rows (the label, or the text of a gap), and the
# text of the whole page.
SHOWN = r"""(function () {
  function texts(cells) { return [].map.call(cells, function (c) { return c.textContent.trim(); }); }
  return {
    machines: [].map.call(document.querySelectorAll('table.machines tbody tr'), function (r) { return texts(r.cells); }),
    charts: [].map.call(document.querySelectorAll('table.chart'), function (t) {
      return [].map.call(t.querySelectorAll('tbody tr'), function (r) { return r.cells[0].textContent.trim(); });
    }),
    descriptions: [].map.call(document.querySelectorAll('table.descriptions tr'), function (r) { return texts(r.cells); }),
    text: document.body.textContent
  };
})()"""


def fits(browser, path, name):
    """At 360 and at 1280 pixels: nothing beyond its cell or the window, no
    word of a table broken, every chart bar drawn. One browser for every
    page and width, one load of the page for both widths. Returns what
    SHOWN finds at 1280 pixels."""
    try:
        browser.load(path, 360, 900)
        for width in (360, 1280):
            browser.resize(width, 900)
            found = browser.evaluate(FITS)
            check(found["width"] == width, "%s: a window of %s pixels, not %d" % (name, found["width"], width))
            check(found["problems"] == 0, "%s at %d pixels: %d elements do not fit: %s" %
                  (name, width, found["problems"], "; ".join(found["first"])))
            check(found["narrowest"] is None or found["narrowest"] >= 20,
                  "%s at %d pixels: a chart bar %s pixels wide" % (name, width, found["narrowest"]))
        return browser.evaluate(SHOWN)
    except headless_browser.BrowserError as error:
        fail("%s: the browser: %s" % (name, error))


def page_check(command, folder, count):
    from check_html import dom, self_contained, strict_parse, text_of
    sub = os.path.join(folder, "set-%d" % count)
    os.mkdir(sub)
    codes = "dwqcnfm"
    expected_labels = []
    values = []
    for i in range(count):
        scores = [(code, 1000 + 37 * i + 1009 * k) for k, code in enumerate(codes) if (i + k) % 5 != 4]
        values += [grouped(n) for _, n in scores]
        name = os.path.join(sub, "m%03d" % i)
        if i == 0:
            # Typed in a UTF-8 terminal: shown as such.
            write(name + ".kvr", kvr(scores, "Café ®".encode("utf-8"), "Core™".encode("utf-8"),
                                     drive=("C", [512000, 400000, 300000, 360000, 290000, 170000, 6])))
            expected_labels.append("Café ® Core™")
            values += [grouped(n) for n in (512000, 400000, 300000, 360000, 290000, 170000)]
        elif i == 1:
            # Code page 1252 bytes: shown as those characters.
            write(name + ".kvr", kvr(scores, b"Caf\xe9", b"\x99"))
            expected_labels.append("Café ™")
        elif i in (2, 3) or (count > 3 and i == count - 1):
            # One machine run three times: a series, with whiskers and copies.
            # One copies figure far wider than its column: it breaks after a
            # group rather than out of its cell.
            together = 98765432101234 if i == 3 else 2 * scores[0][1] - 100
            runs = [(scores[0][0], [scores[0][1] - 5, scores[0][1], scores[0][1] + 9], 2, together)]
            write(name + ".json", machine_json("Series box", scores, "2026-0%d-01T10:00:00Z" % (9 - i % 7), runs))
            values.append(grouped(together))
        else:
            write(name + ".kvr", kvr(scores, b"Host", b"<&\"%03d'>" % i))
            expected_labels.append("Host <&\"%03d'>" % i)
    series = [i for i in range(count) if i in (2, 3) or (count > 3 and i == count - 1)]
    expected_labels += ["Series box"] + ["Series box (%d)" % (n + 2) for n in range(len(series) - 1)]

    path = os.path.join(folder, "page-%d.html" % count)
    # A host that gave no file, by a long path without a place to break.
    gone = os.path.join(folder, "results-of-the-fleet", "webservernumberone.rack4.example.org.json")
    result = run(command, "--add", sub, "--missing", "unreachable: no route to host", "--add", gone, "--html", path)
    check(result.returncode == 1 and result.stderr.decode("latin-1").splitlines() ==
          ["korvanti-cli: skipped %s: unreachable: no route to host" % gone],
          "--html of %d machines: %d %r" % (count, result.returncode, result.stderr))
    with open(path, "rb") as data:
        page = data.read()
    name = "%d machines" % count
    tree = strict_parse(page, name)
    self_contained(tree, page, name)
    rendered = dom(folder, path, "--window-size=1280,900")
    text = text_of(rendered.find(".//body"))
    check(rendered.find(".//script") is None, name + ": a script element")
    check("%s: unreachable: no route to host" % gone in text, name + ": the missing file is not named")
    for label in expected_labels:
        check(label in text, "%s: the label %r is not on the page" % (name, label))
    for value in values:
        check(value in text, "%s: the value %s is not on the page" % (name, value))
    charts = rendered.findall(".//table[@class='chart']")
    check(len(charts) == 8, "%s: %d charts, not the index and seven tests" % (name, len(charts)))
    for chart in charts:
        rows = chart.findall(".//tr")
        check(len(rows) == count, "%s: a chart of %d rows" % (name, len(rows)))
        marked = [row for row in rows if row.get("class") == "base"]
        check(len(marked) == 1 and "baseline" in text_of(marked[0]), name + ": the baseline is not marked once")
    # The baseline, the first machine, has six tests: 100.0 on all six.
    base_row = [row for row in charts[0].findall(".//tr") if row.get("class") == "base"][0]
    check(text_of(base_row).startswith("Café ® Core™") and text_of(base_row).endswith("100.0 (6)"),
          "%s: the baseline's index row %r" % (name, text_of(base_row)))
    # The table of every machine: each once, in the index chart's order.
    chart_labels = [text_of(row.find("th")).replace("baseline", "").strip() for row in charts[0].findall(".//tr")]
    table_rows = rendered.findall(".//table[@class='grid machines']/tbody/tr")
    check([text_of(row.find("th")).replace("baseline", "").strip() for row in table_rows] == chart_labels,
          "%s: the table of every machine is not in the index chart's order" % name)
    check([text_of(row.findall("td")[1]) for row in table_rows] ==
          [text_of(row.find("td[@class='num']")) for row in charts[0].findall(".//tr")],
          "%s: the table of every machine's indexes are not the chart's" % name)
    series_rows = rendered.findall(".//table[@class='grid series']/tbody/tr")
    times = [text_of(row.find("td")) for row in series_rows]
    expected_series = len(series) if len(series) > 1 else 0
    check(len(times) == expected_series and times == sorted(times), "%s: the series %r" % (name, times))
    # The descriptions: one row per description, with its machines counted
    # and named in order of index, a field to a column. The result files
    # have none beyond brand and model; the JSON files their processors and
    # program.
    headers = [text_of(th) for th in rendered.findall(".//table[@class='grid descriptions']/thead/tr/th")]
    check(headers == ["Machines", "Processors", "Written by"], "%s: descriptions of %r" % (name, headers))
    groups = []
    for row in rendered.findall(".//table[@class='grid descriptions']/tbody/tr"):
        cells = [text_of(td) for td in row.findall("td")]
        counted = re.fullmatch(r"(\d+) machines?: (.*)", cells[0].replace("baseline", "").strip(), re.S)
        check(counted is not None, "%s: a description of %r" % (name, cells[0]))
        labels = [label.strip() for label in counted.group(2).split(", ")]
        check(int(counted.group(1)) == len(labels), "%s: %s counted as %s" % (name, labels, counted.group(1)))
        check(labels == [label for label in chart_labels if label in labels], "%s: %s out of order" % (name, labels))
        groups.append((cells[1:], sorted(labels)))
    series_labels = sorted(label for label in expected_labels if label.startswith("Series box"))
    check(sorted(groups, reverse=True) == [(["4", "korvanti-cli 9.9"], series_labels),
                                           (["", ""], sorted(set(expected_labels) - set(series_labels)))],
          "%s: descriptions %r" % (name, groups))
    # A phone's width and a desktop's: the wide tables scroll inside their
    # own box, the page not, and nothing is cut off.
    fits(headless_browser.shared(), path, name)


def thousand_check(command, folder):
    """1,000 machines, as the benchmark makes them (half with a measured run
    and copies, each with a drive)."""
    files = os.path.join(folder, "set-1000")
    os.mkdir(files)
    fleet_bench.make_files(files, 1000)
    path = os.path.join(folder, "page-1000.html")
    result = run(command, "--add", files, "--html", path)
    check(result.returncode == 0, "--html of 1,000 machines: %d %r" % (result.returncode, result.stderr))
    size = os.path.getsize(path)
    check(size < 1000000, "1,000 machines: a page of %d bytes" % size)
    shown = fits(headless_browser.shared(), path, "1,000 machines")
    # Scores 1000 + 37 i + 1009 k of test k, against m0000: the index rises
    # with i, so the order is Host 0999 first.
    codes = fleet_bench.CODES
    expected = []
    for i in reversed(range(1000)):
        scores = [1000 + 37 * i + 1009 * k for k in range(len(codes))]
        ratio = math.exp(sum(math.log(n / (1000 + 1009 * k)) for k, n in enumerate(scores)) / len(codes))
        expected.append(("Host %04d" % i, 100 * ratio, [grouped(n) for n in scores]))
    rows = shown["machines"]
    check(len(rows) == 1000, "1,000 machines: a table of %d rows" % len(rows))
    for rank, (row, (label, index, scores)) in enumerate(zip(rows, expected)):
        label_shown = row[1].replace("baseline", "").strip()
        index_shown = re.fullmatch(r"(\d+\.\d) \(7\)", row[2])
        check(row[0] == str(rank + 1) and label_shown == label and index_shown is not None and
              abs(float(index_shown.group(1)) - index) < 0.051 and row[3:10] == scores,
              "1,000 machines: row %d reads %r, not %s, %.2f (7), %s" % (rank + 1, row, label, index, scores))
    # The charts: the 50 of highest index, the 900 left out counted, the 50 of lowest.
    ends = [label for label, _, _ in expected[:50]] + [None] + [label for label, _, _ in expected[-50:]]
    check(len(shown["charts"]) == 8, "1,000 machines: %d charts" % len(shown["charts"]))
    for chart in shown["charts"]:
        labels = [None if row.startswith("\u22ee 900 machines between") else row.replace("baseline", "").strip()
                  for row in chart]
        check(labels == ends, "1,000 machines: a chart of %r" % labels)
    check("The charts show the 50 machines of highest index and the 50 of lowest" in shown["text"],
          "1,000 machines: the charts' part of the set is not said")
    # The descriptions: the JSON files' (Host 0999 first) and the result
    # files', 500 machines each, a field to a column.
    odd = ", ".join("Host %04d" % i for i in reversed(range(1, 1000, 2)))
    even = ", ".join("Host %04d" % i for i in reversed(range(0, 1000, 2)))
    check(shown["descriptions"] == [["Machines", "Motherboard", "CPU", "C: harddisk", "Processors"],
                                    ["500 machines: " + odd, "", "x86-64, 8 cores", "", "8"],
                                    ["500 machines: " + even, "x86-64, 8 cores", "", "NVMe SSD 1 TB", ""]],
          "1,000 machines: descriptions %r" % [[row[0][:60]] + row[1:] for row in shown["descriptions"]])


def long_names_check(command, folder):
    """Host names longer than a phone is wide, without a place to break: the
    baseline's in the note above the charts and a series' heading (a JSON
    machine run twice), and a file's name as a label in the descriptions'
    machines column. Each shown whole, and each within the window and its
    cell."""
    files = os.path.join(folder, "long-names")
    os.mkdir(files)
    host = "webservernumberone.rack4.frankfurt.europe.example.org.internal"
    # Its second run slower on d, by five measurements a side: the verdicts'
    # table and the regression on the page as well.
    for n, d in ((1, 1000), (2, 900)):
        measured = [d - 6, d - 3, d, d + 2, d + 5]
        write(os.path.join(files, "a%d.json" % n),
              machine_json(host, [("d", d), ("w", 200)], "2026-0%d-01T10:00:00Z" % n,
                           [("d", measured, 1, 0), ("w", [197, 199, 200, 201, 203], 1, 0)]))
    name = "h" + "x" * 150
    write(os.path.join(files, name + ".kvr"), kvr([("d", 900), ("w", 150)]))
    path = os.path.join(folder, "page-long-names.html")
    result = run(command, "--add", files, "--html", path)
    check(result.returncode == 0, "--html of long names: %d %r" % (result.returncode, result.stderr))
    shown = fits(headless_browser.shared(), path, "long names")
    check("Baseline: %s." % host in shown["text"] and name in shown["text"],
          "long names: the names are not shown whole")
    for text in ("Against the baseline", "0.900[0.8", "slower", "1.000[0.9", "n/a: no measurements (a .kvr file keeps none)",
                 "Regression: the latest run is slower than the run of 2026-01-01T10:00:00Z on Dhrystone 0.900 ["):
        check(text in shown["text"], "long names: %r is not on the page" % text)


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        fail(__doc__)
    command = sys.argv[3:]
    with tempfile.TemporaryDirectory(prefix="korvanti-fleet-") as folder:
        if sys.argv[1] == "outputs":
            outputs_check(command, folder)
        elif sys.argv[1] == "page":
            for count in (3, 50):
                page_check(command, folder, count)
            thousand_check(command, folder)
            long_names_check(command, folder)
        else:
            fail("unknown check " + sys.argv[1])
    print("ok")


if __name__ == "__main__":
    main()
