#!/usr/bin/python3
"""Checks korvanti-cli's HTML page in a real browser and a strict HTML5 parser.

    check_html.py report -- COMMAND...     the page of a fixed pair of result
                                           files: every value and percentage
                                           of the text report in the browser's
                                           DOM, one A4 page when printed, no
                                           horizontal scrolling at 1280 px
    check_html.py edges -- COMMAND...      only this computer, only the other,
                                           drives without processor tests,
                                           texts of 63 characters, a
                                           description holding <script>, and
                                           the whiskers of a repeated run, the
                                           section of --copies
    check_html.py picture PNG -- COMMAND...  the fixed pair's page as a PNG
                                           1280 pixels wide (the README's)
    check_html.py same EXPECTED -- COMMAND...  the fixed pair's page equals
                                           EXPECTED byte for byte, apart from
                                           the line with the date (after a
                                           change to the page, korvanti-cli
                                           --load data/html-this.kvr --compare
                                           data/html-other.kvr --html
                                           data/html-pair.html writes it anew)

COMMAND is korvanti-cli with whatever runs it (cmake/wine-run.sh PREFIX for
the Windows build). Runs under Debian's python3 (html5lib) with Debian's
chromium, headless: one start of the browser for the whole check, with a time
limit on every step and a profile of its own.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

from check_json import check, fail, run

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "browser"))
import headless_browser  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
PAIR = ["--load", os.path.join(DATA, "html-this.kvr"), "--compare", os.path.join(DATA, "html-other.kvr")]
WIDTH = 1280


def write_page(command, folder, name, *args):
    """The page korvanti-cli writes after ARGS, and the report it prints."""
    path = os.path.join(folder, name + ".html")
    report = run(command, *(list(args) + ["--html", path])).decode("latin-1")
    with open(path, "rb") as page:
        return path, page.read(), report


def plain(tree):
    """The tree with its SVG elements' tags as plain as the HTML ones."""
    for element in tree.iter():
        if isinstance(element.tag, str) and element.tag.startswith("{"):
            element.tag = element.tag.split("}", 1)[1]
    return tree


def strict_parse(page, name):
    """The page as a tree, after a strict HTML5 parser found no error in it."""
    import html5lib
    parser = html5lib.HTMLParser(strict=True, tree=html5lib.getTreeBuilder("etree", ElementTree),
                                 namespaceHTMLElements=False)
    try:
        return plain(parser.parse(page))
    except html5lib.html5parser.ParseError as error:
        fail("%s: not valid HTML5: %s" % (name, error))


def browser():
    return headless_browser.shared()


def window_size(args, default=(WIDTH, 900)):
    """The (width, height) of a "--window-size=W,H" among ARGS."""
    for arg in args:
        if arg.startswith("--window-size="):
            width, height = arg.split("=", 1)[1].split(",")
            return int(width), int(height)
    return default


def dom(folder, path, *args):
    """The document as the browser built it, parsed back."""
    try:
        text = browser().document(path, *window_size(args))
    except headless_browser.BrowserError as error:
        fail("the browser on %s: %s" % (path, error))
    import html5lib
    return plain(html5lib.parse(text, treebuilder="etree", namespaceHTMLElements=False))


def measured(folder, path, height=900):
    """(scroll width, scroll height) of the page in a window WIDTH pixels
    wide: a copy of it with a script that writes them into the document."""
    with open(path, "rb") as page:
        text = page.read()
    probe = os.path.join(folder, "measure-" + os.path.basename(path))
    script = (b"<script>document.title=document.documentElement.scrollWidth+'x'+"
              b"document.documentElement.scrollHeight</script></body>")
    with open(probe, "wb") as copy:
        copy.write(text.replace(b"</body>", script))
    tree = dom(folder, probe, "--window-size=%d,%d" % (WIDTH, height))
    size = re.fullmatch(r"(\d+)x(\d+)", text_of(tree.find(".//title")))
    check(size is not None, "the page could not be measured")
    return int(size.group(1)), int(size.group(2))


def print_to_pdf(path, pdf):
    try:
        browser().pdf(path, pdf)
    except headless_browser.BrowserError as error:
        fail("printing %s: %s" % (path, error))


def printed_pages(folder, path):
    pdf = os.path.join(folder, os.path.basename(path) + ".pdf")
    print_to_pdf(path, pdf)
    with open(pdf, "rb") as file:
        return len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", file.read()))


def text_of(element):
    return "".join(element.itertext()).strip() if element is not None else ""


def classes(element):
    return element.get("class", "").split()


def self_contained(tree, page, name):
    """No script, and nothing the page would fetch."""
    check(tree.find(".//script") is None, name + ": a script element")
    for element in tree.iter():
        for attribute in ("src", "href", "srcset", "action", "data", "xlink:href"):
            check(attribute not in element.attrib, "%s: %s on <%s>" % (name, attribute, element.tag))
        check(element.tag not in ("link", "iframe", "object", "embed", "img", "base"), name + ": <" + element.tag + ">")
    check(re.search(rb"url\(|@import", page) is None, name + ": the style refers outside the page")
    check(all(byte < 128 for byte in page), name + ": a byte above 127")


def sections(tree):
    """The chart rows by section heading: {heading: [(label, [values], unit,
    relative, bars)]}, a drive group's rows under its own heading."""
    found = {}
    for table in tree.iter("table"):
        if "chart" not in classes(table):
            continue
        heading = None
        for parent in tree.iter():
            children = list(parent)
            if table in children:
                headings = [c for c in children[:children.index(table)] if c.tag in ("h2", "h3")]
                heading = text_of(headings[-1]) if headings else None
        rows = []
        for body in table.findall("tbody"):
            lines = body.findall("tr")
            label = text_of(lines[0].find("th"))
            values = [text_of(td) for line in lines for td in line.findall("td") if "num" in classes(td)]
            units = [text_of(td) for line in lines for td in line.findall("td") if "unit" in classes(td)]
            relative = [text_of(td) for td in lines[0].findall("td") if "rel" in classes(td)]
            bars = [line.find("td/svg") for line in lines]
            rows.append((label, values, units[0], relative[0] if relative else None, bars))
        total = table.find("tfoot/tr/td")
        found[heading] = (rows, text_of(total) if total is not None else None)
    return found


def report_lines(report):
    """The text report's figures: test lines (label, this, other, unit,
    percent), the Total, and drive blocks {heading: [(label, [values], unit)]}."""
    tests, total, drives = [], None, {}
    block = None
    for line in report.split("\n"):
        match = re.fullmatch(r"(.{26})\s*(\S+)\s+(\S+)  (.{9})\s*(\d+) percent", line)
        if match and block is None:
            tests.append((match.group(1).strip(), match.group(2), match.group(3), match.group(4).strip(),
                          match.group(5)))
            continue
        match = re.fullmatch(r"Total\s+(\d+) percent", line)
        if match:
            total = match.group(1)
            continue
        if line.lstrip().startswith("Drive "):
            has_this, has_other = line[29:34] == "Drive", line[40:45] == "Drive"
            letter = line[35] if has_this else line[46]
            block = (has_this, has_other)
            rows = drives.setdefault("Drive " + letter, [])
            continue
        if block is not None and line.strip():
            words = line[26:].split()
            values = words[:-1]
            if not block[0]:
                values = ["n/a"] + values
            if not block[1]:
                values = values + ["n/a"]
            rows.append((line[:26].strip(), values, words[-1]))
    return tests, total, drives


def check_against_report(tree, report, name):
    """Every value and percentage of the report, in the page's rows."""
    tests, total, drives = report_lines(report)
    found = sections(tree)
    chart, page_total = found.get("Processor and memory", ([], None))
    by_label = {row[0]: row for row in chart}
    for label, mine, theirs, unit, percent in tests:
        check(label in by_label, "%s: no row for %s" % (name, label))
        _, values, page_unit, relative, _ = by_label[label]
        check(values == [grouped(mine), grouped(theirs)],
              "%s: %s shows %s, the report %s" % (name, label, values, [mine, theirs]))
        check(page_unit == unit, "%s: %s in %s, the report %s" % (name, label, page_unit, unit))
        # Without the other's score the report prints 0 percent; the page n/a.
        expected = percent + "%" if theirs not in ("n/a", "0") else "n/a"
        check(relative == expected, "%s: %s relative %s, the report %s percent" % (name, label, relative, percent))
    for label, values, _, relative, _ in chart:
        if label not in [test[0] for test in tests]:
            check(values[0] == "n/a" and relative == "n/a", "%s: %s is not the report's and not n/a" % (name, label))
    check(page_total == (total + "%" if total else None), "%s: Total %s, the report %s" % (name, page_total, total))
    for heading, rows in drives.items():
        page_rows = found.get(heading)
        check(page_rows is not None, "%s: no group %s" % (name, heading))
        check([(r[0], r[1], r[2]) for r in page_rows[0]] == [(r[0], [grouped(v) for v in r[1]], r[2]) for r in rows],
              "%s: %s shows %s, the report %s" % (name, heading, page_rows[0], rows))
    return found


def grouped(value):
    """A report's number as the page shows it: digits in groups of three."""
    return "{:,}".format(int(value)) if re.fullmatch(r"-?\d+", value) else value


def bar_widths(bars):
    return [int(rect.get("width")) if rect is not None else 0 for rect in (svg.find("rect") for svg in bars)]


def report_check(command, folder):
    path, page, report = write_page(command, folder, "pair", *PAIR)
    self_contained(strict_parse(page, "pair"), page, "pair")
    tree = dom(folder, path)
    found = check_against_report(tree, report, "pair")
    check(len(found["Processor and memory"][0]) == 7 and "Drive C" in found and "Drive D" in found,
          "the pair has not seven tests and two drives: %s" % list(found))
    # The scale is shared within a row: the larger value fills the row.
    for label, values, _, _, bars in found["Processor and memory"][0] + found["Drive C"][0]:
        numbers = [int(value.replace(",", "")) for value in values]
        widths = bar_widths(bars)
        longer = numbers.index(max(numbers))
        check(widths[longer] == 1000 and abs(widths[1 - longer] - numbers[1 - longer] * 1000 // max(numbers)) <= 1,
              "%s: bars %s for %s" % (label, widths, numbers))
    title = text_of(tree.find(".//h1"))
    check(title == "Aster Workstation W7 compared with Halden Office 310", "title " + title)
    check(text_of(tree.find(".//footer")).startswith("Written by korvanti-cli 1."), "foot " + text_of(tree.find(".//footer")))
    width, _ = measured(folder, path)
    check(width <= WIDTH, "the page is %d pixels wide in a %d-pixel window" % (width, WIDTH))
    pages = printed_pages(folder, path)
    check(pages == 1, "printed on %d pages" % pages)


def description_cells(tree):
    table = [t for t in tree.iter("table") if "description" in classes(t)][0]
    return [(text_of(row.find("th")), [text_of(td) for td in row.findall("td")])
            for body in table.findall("tbody") for row in body.findall("tr")]


def edges_check(command, folder):
    other = os.path.join(DATA, "html-other.kvr")
    drives_only = os.path.join(DATA, "drives-only.kvr")
    script = "<script>document.title='x'</script>"
    long_text = "&" + "W" * 61 + "<"
    cases = [
        # name, arguments, (tests with this computer's value, with the other's), drive groups
        ("only-this", ["--load", os.path.join(DATA, "html-this.kvr"), "--describe", "model=" + script], (7, 0), 2),
        ("only-other", ["--compare", other], (0, 7), 2),
        ("drives-only", ["--compare", drives_only, "--describe", "brand=" + long_text], (0, 0), 1),
        ("drives-both", ["--load", drives_only, "--compare", drives_only], (0, 0), 1),
    ]
    for name, args, (mine, theirs), groups in cases:
        path, page, report = write_page(command, folder, name, *args)
        self_contained(strict_parse(page, name), page, name)
        tree = dom(folder, path)
        found = check_against_report(tree, report, name)
        chart = found.get("Processor and memory", ([], None))[0]
        check(sum(row[1][0] != "n/a" for row in chart) == mine and sum(row[1][1] != "n/a" for row in chart) == theirs,
              "%s: %s" % (name, [row[1] for row in chart]))
        for _, values, _, _, bars in chart:
            check(bar_widths(bars) == [1000 if value != "n/a" else 0 for value in values],
                  "%s: one side's bar %s for %s" % (name, bar_widths(bars), values))
        check(len([h for h in found if h and h.startswith("Drive ")]) == groups, "%s: groups %s" % (name, list(found)))
        width, _ = measured(folder, path)
        check(width <= WIDTH, "%s: %d pixels wide" % (name, width))
        cells = dict(description_cells(tree))
        if name == "only-this":
            # Shown as its characters, run as nothing.
            check(tree.find(".//script") is None, "a description's <script> became an element")
            check(cells["Model"][0] == script, "the model reads %r" % cells["Model"][0])
            check(text_of(tree.find(".//title")).startswith("Aster " + script), "title " + text_of(tree.find(".//title")))
        if name == "drives-only":
            check(cells["Brand"] == [long_text, "A" * 60 + "000"], "63 characters: %r" % cells["Brand"])
            check(cells["Harddisk"][1] == "H" * 63, "harddisk %r" % cells["Harddisk"])

    # A repeated run: whiskers on this computer's bar from the lowest to the
    # highest measurement, inside the row's scale.
    path, page, report = write_page(command, folder, "repeated", "--dhrystone", "--repeat", "3", "--run")
    strict_parse(page, "repeated")
    tree = dom(folder, path)
    bars = sections(tree)["Processor and memory"][0][0][4]
    whiskers = [line for line in bars[0].iter("line") if "whisker" in classes(line)]
    check(len(whiskers) == 3, "%d whisker lines" % len(whiskers))
    low, high = int(whiskers[0].get("x1")), int(whiskers[0].get("x2"))
    check(0 <= low <= bar_widths(bars)[0] <= high <= 1000, "whisker %d..%d, bar %d" % (low, high, bar_widths(bars)[0]))
    check(not list(bars[1].iter("line")), "a whisker on the other computer's bar")
    # None without --repeat, nor once a file replaced the run's scores.
    for name, args in (("single", ["--dhrystone", "--run"]),
                       ("replaced", ["--dhrystone", "--repeat", "3", "--run", "--load",
                                     os.path.join(DATA, "html-this.kvr")])):
        _, page, _ = write_page(command, folder, name, *args)
        check(b"whisker" not in page.split(b"</style>")[1], name + ": a whisker")
    copies_check(command, folder)


def copies_check(command, folder):
    """With --copies: the section's scores and scaling are the report's."""
    path, page, report = write_page(command, folder, "copies", "--dhrystone", "--memory", "--copies", "2", "--run")
    strict_parse(page, "copies")
    tree = dom(folder, path)
    table = [t for t in tree.iter("table") if "copies" in classes(t)]
    check(len(table) == 1, "no copies section")
    rows = [[text_of(cell) for cell in row] for row in table[0].find("tbody").findall("tr")]
    # A scaling past the copies (a loaded machine gives one now and then) is
    # marked " !" in both, and told under both tables.
    lines = re.findall(r"^(.{26}) +(\d+) +(\d+) +(\d+\.\d\d(?: !)?)$", report, re.M)
    check(len(lines) == 2, "the report's copies section: %r" % report)
    marked = any(l[3].endswith(" !") for l in lines)
    check(("copies can give" in report) == marked and ("copies can give" in text_of(tree.find(".//body"))) == marked,
          "copies: the mark's note in the report %r or the page" % report)
    check([[row[0], row[1], row[2], row[4]] for row in rows] ==
          [[l[0].strip(), grouped(l[1]), grouped(l[2]), l[3]] for l in lines],
          "copies %s, the report %s" % (rows, lines))


def png_size(path):
    with open(path, "rb") as file:
        head = file.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG")
    return struct.unpack(">II", head[16:24])


def picture(command, folder, target):
    path, _, _ = write_page(command, folder, "picture", *PAIR)
    _, height = measured(folder, path)
    try:
        browser().screenshot(path, WIDTH, height, os.path.abspath(target))
    except headless_browser.BrowserError as error:
        fail("the screenshot of %s: %s" % (path, error))
    width, shot_height = png_size(target)
    check((width, shot_height) == (WIDTH, height), "picture %dx%d" % (width, shot_height))


def layout(folder, path, width):
    """In a viewport WIDTH pixels wide: the page's scroll width, the narrowest
    bar, and the right edge of the rightmost table cell. Headless chromium
    makes no window narrower than 500 pixels, so the page is measured in a
    frame of that width (a frame is a viewport of its own: the page's media
    queries answer to its width)."""
    import html
    with open(path, "rb") as page:
        text = page.read().decode("ascii")
    script = ("<script>var bars=[].map.call(document.querySelectorAll('svg.bar'),function(e){"
              "return e.getBoundingClientRect().width});var right=0;[].forEach.call("
              "document.querySelectorAll('td,th'),function(e){right=Math.max(right,e.getBoundingClientRect().right)});"
              "document.title=document.documentElement.scrollWidth+'x'+Math.round(Math.min.apply(null,bars))+'x'+"
              "Math.round(right)+'x'+window.innerWidth</script></body>")
    probe = os.path.join(folder, "layout-%d-" % width + os.path.basename(path))
    with open(probe, "w") as copy:
        copy.write("<!DOCTYPE html><html><head><title>-</title></head><body style=\"margin:0\">"
                   "<iframe id=\"f\" style=\"border:0;width:%dpx;height:900px\" srcdoc=\"%s\"></iframe>"
                   "<script>window.onload=function(){document.title=document.getElementById('f')"
                   ".contentDocument.title}</script></body></html>"
                   % (width, html.escape(text.replace("</body>", script), quote=True)))
    tree = dom(folder, probe, "--window-size=%d,1000" % max(width + 40, 800))
    size = re.fullmatch(r"(\d+)x(\d+)x(\d+)x(\d+)", text_of(tree.find(".//title")))
    check(size is not None, "the page could not be measured at %d pixels: %r" % (width, text_of(tree.find(".//title"))))
    check(int(size.group(4)) == width, "a viewport of %s pixels, not %d" % (size.group(4), width))
    return [int(size.group(n)) for n in (1, 2, 3)]


def sheets_with_colour(pdf, colour):
    """(number of sheets, the sheets that fill something in COLOUR, "1 0 0 rg")."""
    with open(pdf, "rb") as file:
        data = file.read()
    starts = {int(m.group(1)): m.start() for m in re.finditer(rb"(\d+) 0 obj", data)}

    def body(number):
        start = starts[number]
        return data[start:data.index(b"endobj", start)]

    def stream(number):
        whole = body(number)
        head = re.search(rb"stream\r?\n", whole)
        content = whole[head.end():whole.rindex(b"endstream")]
        return zlib.decompress(content) if b"FlateDecode" in whole[:head.start()] else content

    pages = [n for n in sorted(starts) if re.search(rb"/Type\s*/Page(?![a-zA-Z])", body(n))]
    check(pages, pdf + ": no pages")
    found = []
    for index, number in enumerate(pages):
        contents = re.search(rb"/Contents\s+(\d+) 0 R", body(number))
        check(contents is not None, pdf + ": a page without one content stream")
        if colour in stream(int(contents.group(1))):
            found.append(index + 1)
    return len(pages), found


def printed_check(command, folder):
    """Printed with copies and described drives, the page needs two sheets;
    the descriptions (drawn red here) stay whole on one of them."""
    path, _, _ = write_page(command, folder, "printed", *(PAIR + [
        "--describe", "C:harddisk=Fast disk 1TB", "--describe", "D:harddisk=Slow disk 2TB",
        "--dhrystone", "--memory", "--copies", "2", "--run"]))
    with open(path, "rb") as page:
        text = page.read()
    check(b"copies at once" in text, "printed: no copies section")
    red = os.path.join(folder, "red.html")
    with open(red, "wb") as copy:
        copy.write(text.replace(b"</style>", b".description{color:#f00}</style>"))
    pdf = os.path.join(folder, "red.pdf")
    print_to_pdf(red, pdf)
    sheets, red_sheets = sheets_with_colour(pdf, b"1 0 0 rg")
    check(sheets >= 2, "printed: copies and drives on %d sheet" % sheets)
    check(len(red_sheets) == 1, "printed: the descriptions on sheets %s of %d" % (red_sheets, sheets))



def mends_check(command, folder):
    """The page at 360, 768 and 1280 pixels: nothing beyond the window, every
    bar drawn; higher and lower is better said, relative performance and Total
    explained, digits grouped, a UTF-8 description as its characters, a page
    of this computer alone titled with it alone."""
    utf8 = "Caf\u00e9 \u00ae"
    pages = [("pair", PAIR + ["--describe", "brand=" + utf8], "27,150,300"),
             ("alone", ["--load", os.path.join(DATA, "html-this.kvr")], "27,150,300"),
             ("copies", PAIR + ["--dhrystone", "--memory", "--copies", "2", "--run"], "16,400,200")]
    for name, args, number in pages:
        path, page, _ = write_page(command, folder, name, *args)
        strict_parse(page, name)
        tree = dom(folder, path)
        text = text_of(tree.find(".//body"))
        title = text_of(tree.find(".//h1"))
        if name == "pair":
            check(title == utf8 + " Workstation W7 compared with Halden Office 310", "pair: title %r" % title)
        if name == "alone":
            check(title == "Aster Workstation W7" and text_of(tree.find(".//title")) == title,
                  "alone: title %r" % title)
            check("Other computer:" not in text, "alone: a legend for the other computer")
        for words in ("higher is better", "Relative performance is", "Total is", "lower is better"):
            check(words in text, "%s: no %r" % (name, words))
        check(number in text, name + ": digits not grouped")
        lower = [body for body in tree.iter("tbody") if "lower" in classes(body)]
        check(len(lower) == 2 and all(text_of(body.find("tr/th")) == "CPU usage" for body in lower),
              "%s: CPU usage not drawn as lower-is-better" % name)
        for width in (360, 768, 1280):
            scroll, narrowest, right = layout(folder, path, width)
            check(scroll <= width and right <= width,
                  "%s at %d pixels: %d wide, a cell ends at %d" % (name, width, scroll, right))
            check(narrowest >= 20, "%s at %d pixels: a bar %d pixels wide" % (name, width, narrowest))
    printed_check(command, folder)


def without_date(page):
    return re.sub(rb"\nWritten by [^\n]*\n", b"\nWritten by\n", page)


def same(command, folder, expected):
    _, page, _ = write_page(command, folder, "same", *PAIR)
    with open(expected, "rb") as file:
        wanted = file.read()
    check(re.search(rb"\nWritten by korvanti-cli [0-9.]+ on \d{4}-\d\d-\d\d at \d\d:\d\d:\d\d UTC\n", page),
          "no date line")
    if without_date(page) != without_date(wanted):
        fail("the page differs from %s apart from the date:\n%s" % (expected, page.decode("ascii", "replace")))


def main():
    args = sys.argv[1:]
    if "--" not in args:
        fail(__doc__)
    split = args.index("--")
    what, command = args[:split], args[split + 1:]
    with tempfile.TemporaryDirectory() as folder:
        if what == ["report"]:
            report_check(command, folder)
        elif what == ["edges"]:
            edges_check(command, folder)
        elif what == ["mends"]:
            mends_check(command, folder)
        elif len(what) == 2 and what[0] == "picture":
            picture(command, folder, what[1])
        elif len(what) == 2 and what[0] == "same":
            same(command, folder, what[1])
        else:
            fail(__doc__)


if __name__ == "__main__":
    main()
