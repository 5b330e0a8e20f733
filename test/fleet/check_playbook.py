#!/usr/bin/env python3
"""Runs fleet/playbook.yml for real with ansible-playbook against hosts on
this machine (ansible_connection=local, each with a folder of its own), with
short settings (Dhrystone alone, --min-time 0.1, one measurement).

    check_playbook.py SOURCE_DIR BINARY_DIR KORVANTI_CLI

First the README's own command lines, copied from README.md and
fleet/README.md as they stand, run from the root of a fresh copy of the
repository (its tracked files of fleet/, korvanti-cli where the README's
build puts it): the inventory's line run again keeps the hosts put in it,
three hosts run, the page and the CSV list three machines, and nothing the
commands made is left for git to see.

Then in that copy two hosts fail, one cannot be reached and one can no longer
be reached once its run starts: Ansible's recap names them and ends with
status 4, and the page and the CSV hold the others and give each failed
host's reason (the run's last line on stderr, no result back, unreachable). Then every host fails: status 2, and the page and the
CSV are made anyway, with no machine and every reason. A folder named as a
host's results is left as it is.

The README's claims about Ansible (5 hosts at a time, statuses 2 and 4) are
checked against the ansible-core installed here.
"""
import csv
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

HOSTS = ["alpha", "beta", "gamma"]
# The short settings, for every host of an inventory.
SHORT = "korvanti_tests='[\"--dhrystone\"]'\nkorvanti_min_time=0.1\nkorvanti_repeat=1\n"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def readme_lines(source):
    """The command lines of the fleet's READMEs (their sh blocks) and of the
    playbook's head comment that copy the inventory or run the playbook, each
    once, with where they came from."""
    found = {}
    for name in ("README.md", os.path.join("fleet", "README.md")):
        with open(os.path.join(source, name), encoding="utf-8") as text:
            for block in re.findall(r"^```sh\n(.*?)^```", text.read(), re.M | re.S):
                for line in block.splitlines():
                    if line.startswith("ansible-playbook ") or "inventory.sample.ini" in line:
                        found.setdefault(line, name)
    with open(os.path.join(source, "fleet", "playbook.yml"), encoding="utf-8") as text:
        for line in re.findall(r"^#   (ansible-playbook .*)$", text.read(), re.M):
            found.setdefault(line, "fleet/playbook.yml")
    return found


def fresh_copy(source, root):
    """The files of fleet/ and the root's .gitignore that a clone has (tracked,
    or new and not ignored)."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "--cached", "--others", "--exclude-standard", ".gitignore", "fleet"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(listed.returncode == 0, "git cannot list the files of %s: %r" % (source, listed.stderr))
    for name in listed.stdout.decode("utf-8").splitlines():
        if os.path.isfile(os.path.join(source, name)):
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            shutil.copyfile(os.path.join(source, name), os.path.join(root, name))
    subprocess.run(["git", "init", "-q", root], check=True, timeout=60)
    subprocess.run(["git", "-C", root, "add", "-A"], check=True, timeout=60)


def untracked(root):
    status = subprocess.run(["git", "-C", root, "status", "--porcelain", "--untracked-files=all"],
                            stdout=subprocess.PIPE, check=True, timeout=60)
    return [line[3:] for line in status.stdout.decode("utf-8").splitlines() if line.startswith("??")]


def environment(folder):
    # A configuration of its own: nothing of the user's or the working folder's.
    config = os.path.join(folder, "ansible.cfg")
    open(config, "w").close()
    return dict(os.environ, ANSIBLE_LOCAL_TEMP=os.path.join(folder, "tmp"),
                ANSIBLE_REMOTE_TEMP=os.path.join(folder, "tmp"), ANSIBLE_NOCOLOR="1",
                ANSIBLE_RETRY_FILES_ENABLED="0", ANSIBLE_CONFIG=config, HOME=folder)


def closed_port():
    """A port of this machine that nothing listens on: connecting is refused."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def inventory(path, folder, hosts):
    """HOSTS: {name: more host variables}. Every host runs here, in a folder
    of its own, unless its variables say otherwise."""
    with open(path, "w") as out:
        out.write("[all:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\n" + SHORT +
                  "[fleet]\n")
        for host, more in hosts.items():
            out.write("%s korvanti_remote_dir=%s %s\n" % (host, os.path.join(folder, "hosts", host), more))


def shell(line, root, env):
    started = time.monotonic()
    result = subprocess.run(line, shell=True, cwd=root, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                            timeout=600)
    print("%.1f s: %s" % (time.monotonic() - started, line))
    return result.returncode, result.stdout.decode("utf-8", "replace")


def recap(output):
    """{host: (failed, unreachable)} from Ansible's recap."""
    return {m.group(1): (int(m.group(3)), int(m.group(2)))
            for m in re.finditer(r"^(\S+)\s*:\s*ok=\d+.*?unreachable=(\d+)\s+failed=(\d+)", output, re.M)}


def label_of(heading):
    """A chart row's label, without its marks (baseline, noisy)."""
    text = heading.text or ""
    for child in heading:
        if child.get("class") != "mark":
            text += "".join(child.itertext())
        text += child.tail or ""
    return text.strip()


def outputs(folder):
    """The CSV's rows, the page's machines (from its index chart) and the
    page's list of files not read."""
    with open(os.path.join(folder, "fleet.csv"), newline="", encoding="utf-8") as data:
        rows = list(csv.reader(data))
    import html5lib
    with open(os.path.join(folder, "fleet.html"), "rb") as data:
        page = html5lib.HTMLParser(strict=True, tree=html5lib.getTreeBuilder("etree", ElementTree),
                                   namespaceHTMLElements=False).parse(data.read())
    charts = page.findall(".//table[@class='chart']")
    index_rows = charts[0].findall(".//tr") if charts else []
    labels = sorted(label_of(row.find("th")) for row in index_rows)
    listed = ["".join(item.itertext()) for item in page.findall(".//ul[@class='skipped']/li")]
    return rows, labels, listed


def readme_run(source, cli_target, binary_dir, folder, env):
    """The README's lines, literally, from the root of a fresh copy."""
    lines = readme_lines(source)
    playbook_lines = [line for line in lines if line.startswith("ansible-playbook ")]
    copy_lines = [line for line in lines if "inventory.sample.ini" in line]
    check(len(playbook_lines) >= 1 and len(copy_lines) == 1, "the READMEs' command lines: %r" % lines)
    root = os.path.join(folder, "clone")
    fresh_copy(source, root)
    # The build line's program, where it puts it.
    preset = re.search(r"cmake --preset (\S+)", open(os.path.join(source, "fleet", "README.md")).read())
    check(preset is not None, "fleet/README.md has no build line")
    built = "build/%s/%s" % (preset.group(1), os.path.relpath(cli_target, binary_dir))
    os.makedirs(os.path.dirname(os.path.join(root, built)))
    os.symlink(cli_target, os.path.join(root, built))
    status, output = shell(copy_lines[0], root, env)
    check(status == 0, "%s: %s" % (copy_lines[0], output))
    # "then put your hosts in it"; the line run again keeps them.
    hosts_file = os.path.join(root, "fleet", "inventory.ini")
    inventory(hosts_file, folder, {host: "" for host in HOSTS})
    with open(hosts_file) as text:
        hosts = text.read()
    status, output = shell(copy_lines[0], root, env)
    with open(hosts_file) as text:
        check(text.read() == hosts, "%s run again overwrites the hosts put in the inventory (status %d)"
              % (copy_lines[0], status))
    for line in playbook_lines:
        check("korvanti_cli=" + built in shlex.split(line), "%s (%s) does not give %s" % (line, lines[line], built))
        status, output = shell(line, root, env)
        check(status == 0, "%s (%s), from the repository's root, gave %d:\n%s" % (line, lines[line], status, output))
        results = os.path.join(root, "fleet", "results")
        check(sorted(os.listdir(results)) == [h + ".json" for h in HOSTS], "results %r" % os.listdir(results))
        rows, labels, listed = outputs(os.path.join(root, "fleet"))
        check([row[0] for row in rows[1:]] == HOSTS, "CSV labels %r" % [row[0] for row in rows[1:]])
        check(all(row[2] for row in rows[1:]), "a host without a Dhrystone score: %r" % rows)
        check(labels == HOSTS and listed == [], "page labels %r, not read %r" % (labels, listed))
    left = untracked(root)
    check(left == [], "the README's commands leave files that fleet/.gitignore does not name: %r" % left)
    return root, built, playbook_lines[0]


def failures_run(root, built, folder, env, hosts, expect_status, expect_reasons, expect_machines):
    """The playbook on HOSTS; EXPECT_REASONS: {host: the start of its reason}."""
    path = os.path.join(folder, "failing.ini")
    inventory(path, folder, hosts)
    status, output = shell("ansible-playbook -i %s fleet/playbook.yml -e korvanti_cli=%s" % (path, built), root, env)
    check(status == expect_status, "ansible-playbook gave %d, not %d:\n%s" % (status, expect_status, output))
    counts = recap(output)
    for host in hosts:
        failing = host in expect_reasons
        unreachable = failing and expect_reasons[host].startswith("unreachable")
        check(counts.get(host) == ((1 if failing and not unreachable else 0), (1 if unreachable else 0)),
              "%s in the recap %r:\n%s" % (host, counts.get(host), output))
    results = os.path.join(root, "fleet", "results")
    check(sorted(os.listdir(results)) == sorted(h + ".json" for h in expect_machines),
          "results of failed hosts left from before: %r" % os.listdir(results))
    rows, labels, listed = outputs(os.path.join(root, "fleet"))
    check(labels == sorted(expect_machines), "page labels %r" % labels)
    check(sorted(row[0] for row in rows[1:] if row[0]) == sorted(expect_machines), "CSV rows %r" % rows)
    skipped = rows[0].index("skipped")  # the last column unless the set's verdicts follow it
    csv_reasons = {os.path.basename(row[1]): row[skipped] for row in rows[1:] if not row[0]}
    page_reasons = dict(item.split(": ", 1) for item in listed)
    page_reasons = {os.path.basename(name): reason for name, reason in page_reasons.items()}
    for host, reason in expect_reasons.items():
        for where, reasons in (("CSV", csv_reasons), ("page", page_reasons)):
            check(reasons.get(host + ".json", "").startswith(reason),
                  "the %s gives %s as %r, not %r...: %r" % (where, host, reasons.get(host + ".json"), reason, reasons))
    check(len(csv_reasons) == len(expect_reasons) and len(page_reasons) == len(expect_reasons),
          "hosts listed as failed: CSV %r, page %r" % (csv_reasons, page_reasons))
    return output


def readme_claims(source, env, statuses):
    """The READMEs' numbers against the ansible-core installed here; STATUSES:
    {status seen: the case that gave it}."""
    dump = subprocess.run(["ansible-config", "dump"], stdout=subprocess.PIPE, env=env, timeout=120)
    default = re.search(r"^DEFAULT_FORKS\(default\) = (\d+)$", dump.stdout.decode("utf-8"), re.M)
    check(default is not None, "ansible-config dump gives no DEFAULT_FORKS")
    for name in ("README.md", os.path.join("fleet", "README.md")):
        with open(os.path.join(source, name), encoding="utf-8") as text:
            readme = " ".join(text.read().split())
        forks = re.search(r"(\d+) hosts at a time unless told otherwise \(`-f", readme)
        check(forks is not None and forks.group(1) == default.group(1),
              "%s: hosts at a time %r, ansible-core's %s" % (name, forks and forks.group(1), default.group(1)))
        for status, case in statuses.items():
            check(re.search(r"\b%d when %s" % (status, case), readme) is not None,
                  "%s does not say status %d when %s" % (name, status, case))


def main():
    if len(sys.argv) != 4:
        fail(__doc__)
    check(shutil.which("ansible-playbook") is not None,
          "ansible-playbook is not installed (tools/install-deps.sh installs ansible-core)")
    source, binary_dir, cli = (os.path.abspath(argument) for argument in sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="korvanti-playbook-") as folder:
        env = environment(folder)
        root, built, _ = readme_run(source, cli, binary_dir, folder, env)

        # Results that cannot be brought back: a folder for them that cannot be made.
        no_way_back = "korvanti_results_dir=/dev/null/results"
        port = closed_port()
        unreachable = "ansible_connection=ssh ansible_host=127.0.0.1 ansible_port=%d" % port
        # Reached for the first steps, then no longer (from the run on).
        lost = ("ansible_connection=\"{{ 'local' if korvanti_copy is undefined else 'ssh' }}\" "
                "ansible_host=127.0.0.1 ansible_port=%d" % port)
        failing = "korvanti_extra_args='[\"--frobnicate\"]'"
        failures_run(root, built, folder, env,
                     {"alpha": "", "beta": "", "gamma": failing, "delta": unreachable,
                      "epsilon": no_way_back, "zeta": lost},
                     4, {"gamma": "the run failed (status 2): korvanti-cli: unknown argument '--frobnicate'",
                         "delta": "unreachable: Failed to connect to the host via ssh",
                         "zeta": "unreachable: Failed to connect to the host via ssh",
                         "epsilon": "no result came back: "},
                     ["alpha", "beta"])
        check(os.path.isfile(os.path.join(folder, "hosts", "zeta", "korvanti-cli")),
              "zeta was not reached for the first steps")
        # Every host fails: the page and the CSV of the run before do not stay.
        failures_run(root, built, folder, env, {host: failing for host in HOSTS}, 2,
                     {host: "the run failed (status 2): " for host in HOSTS}, [])
        # A folder of a host's results' name is not the playbook's to remove:
        # it stays, with what it holds.
        planted = os.path.join(root, "fleet", "results", "alpha.json")
        os.makedirs(planted)
        with open(os.path.join(planted, "mine.txt"), "w") as mine:
            mine.write("keep me")
        path = os.path.join(folder, "planted.ini")
        inventory(path, folder, {"alpha": ""})
        shell("ansible-playbook -i %s fleet/playbook.yml -e korvanti_cli=%s" % (path, built), root, env)
        check(os.path.isfile(os.path.join(planted, "mine.txt")),
              "a folder named as a host's results was removed with what it held")
        readme_claims(source, env, {2: "a host fails", 4: "one cannot be reached"})
    print("ok")


if __name__ == "__main__":
    main()
