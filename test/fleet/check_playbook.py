#!/usr/bin/env python3
"""Runs fleet/playbook.yml for real with ansible-playbook against three hosts
on this machine (ansible_connection=local, each with a folder of its own),
with short settings (Dhrystone alone, --min-time 0.1, one measurement).

    check_playbook.py PLAYBOOK KORVANTI_CLI

First every host runs: three JSON files come back, and the page and the CSV
list three machines. Then gamma's run is made to fail (an argument
korvanti-cli does not know): Ansible's recap names it, its JSON of the first
run is gone, and the page and the CSV hold the other two and name gamma's
missing file.
"""
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

HOSTS = ["alpha", "beta", "gamma"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def playbook(folder, playbook_path, cli, gamma_args):
    inventory = os.path.join(folder, "inventory.ini")
    with open(inventory, "w") as out:
        out.write("[all:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\n[fleet]\n")
        for host in HOSTS:
            extra = " korvanti_extra_args='%s'" % gamma_args if host == "gamma" and gamma_args else ""
            out.write("%s korvanti_remote_dir=%s%s\n" % (host, os.path.join(folder, "hosts", host), extra))
    # A configuration of its own: nothing of the user's or the working folder's.
    open(os.path.join(folder, "ansible.cfg"), "w").close()
    env = dict(os.environ, ANSIBLE_LOCAL_TEMP=os.path.join(folder, "tmp"), ANSIBLE_REMOTE_TEMP=os.path.join(folder, "tmp"),
               ANSIBLE_NOCOLOR="1", ANSIBLE_RETRY_FILES_ENABLED="0", ANSIBLE_CONFIG=os.path.join(folder, "ansible.cfg"),
               HOME=folder)
    result = subprocess.run(["ansible-playbook", "-i", inventory, playbook_path, "-e", "korvanti_cli=" + cli,
                             "-e", '{"korvanti_tests": ["--dhrystone"], "korvanti_min_time": 0.1, "korvanti_repeat": 1}',
                             "-e", "korvanti_results_dir=" + os.path.join(folder, "results"),
                             "-e", "korvanti_output_dir=" + folder],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=600)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def recap(output):
    """{host: failed count} from Ansible's recap."""
    return {m.group(1): int(m.group(2)) for m in re.finditer(r"^(\S+)\s*:\s*ok=\d+.*?failed=(\d+)", output, re.M)}


def outputs(folder):
    with open(os.path.join(folder, "fleet.csv"), newline="", encoding="utf-8") as data:
        rows = list(csv.reader(data))
    import html5lib
    with open(os.path.join(folder, "fleet.html"), "rb") as data:
        page = html5lib.HTMLParser(strict=True, tree=html5lib.getTreeBuilder("etree", ElementTree),
                                   namespaceHTMLElements=False).parse(data.read())
    index_rows = page.findall(".//table[@class='chart']")[0].findall(".//tr")
    labels = sorted("".join(row.find("th").itertext()).replace("baseline", "").strip() for row in index_rows)
    return rows, labels, "".join(page.find(".//body").itertext())


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    check(shutil.which("ansible-playbook") is not None,
          "ansible-playbook is not installed (tools/install-deps.sh installs ansible-core)")
    playbook_path, cli = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="korvanti-playbook-") as folder:
        status, output = playbook(folder, playbook_path, cli, None)
        check(status == 0, "every host ran, yet ansible-playbook gave %d:\n%s" % (status, output))
        results = os.path.join(folder, "results")
        check(sorted(os.listdir(results)) == [h + ".json" for h in HOSTS], "results %r" % os.listdir(results))
        rows, labels, _ = outputs(folder)
        check([row[0] for row in rows[1:]] == HOSTS, "CSV labels %r" % [row[0] for row in rows[1:]])
        check(all(row[2] for row in rows[1:]), "a host without a Dhrystone score: %r" % rows)
        check(labels == HOSTS, "page labels %r" % labels)

        status, output = playbook(folder, playbook_path, cli, '["--frobnicate"]')
        check(status != 0, "gamma failed, yet ansible-playbook gave 0")
        failed = recap(output)
        check(failed.get("gamma") == 1 and failed.get("alpha") == 0 and failed.get("beta") == 0,
              "recap %r:\n%s" % (failed, output))
        check(sorted(os.listdir(results)) == ["alpha.json", "beta.json"],
              "gamma's JSON of the first run is still there: %r" % os.listdir(results))
        rows, labels, text = outputs(folder)
        check([row[0] for row in rows[1:]] == ["alpha", "beta", ""], "CSV rows %r" % rows)
        check(rows[3][1].endswith("gamma.json") and rows[3][-1].startswith("cannot be opened"),
              "the CSV does not name gamma's file: %r" % rows[3])
        check(labels == ["alpha", "beta"], "page labels %r" % labels)
        check(re.search(r"gamma\.json: cannot be opened", text) is not None, "the page does not name gamma")
    print("ok")


if __name__ == "__main__":
    main()
