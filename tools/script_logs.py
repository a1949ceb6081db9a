# SPDX-License-Identifier: MIT
"""Keeps the logs of the runner's scripts: every script in sim/scripts/ has its expected log
beside it (kitchen.txt, kitchen.expected.jsonl), and a change in what the game does shows as a
change in a log, reviewed like code.

  python3 tools/script_logs.py check NAME    plays sim/scripts/NAME.txt and compares its log
  python3 tools/script_logs.py bless [NAME]  writes the expected logs anew (all without NAME)

A script's runner options are on its own line "# options: --room 1"; every script is played
with --strict. --sim names the runner (default: build/sim/plumtwiggle-sim); a program that runs
it (an emulator's wrapper) will do.

check exits with status 1 when the log differs, and prints the first differing lines with their
line numbers (for tree dumps, the nodes that differ) and the command that blesses the new logs.
"""

import argparse
import difflib
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPTS = os.path.join(ROOT, "sim", "scripts")
DEFAULT_SIM = os.path.join(ROOT, "build", "sim", "plumtwiggle-sim")
OPTIONS = re.compile(r"^#\s*options:(.*)$")
SHOWN_HUNKS = 3
SHOWN_LINES = 12
LONGEST_LINE = 400


def script_path(name):
    return os.path.join(SCRIPTS, name + ".txt")


def expected_path(name):
    return os.path.join(SCRIPTS, name + ".expected.jsonl")


def relative(path):
    try:
        rel = os.path.relpath(path)
    except ValueError:
        return path
    return path if rel.startswith("..") else rel


def script_names():
    return sorted(f[:-4] for f in os.listdir(SCRIPTS) if f.endswith(".txt"))


def options_of(name):
    with open(script_path(name), encoding="utf-8") as f:
        for line in f:
            match = OPTIONS.match(line.strip())
            if match:
                return match.group(1).split()
    return []


def play(sim, name):
    """Runs the script; returns (status, log lines, standard error)."""
    script = os.path.relpath(script_path(name), ROOT)  # the log names it as given
    command = [sim, "--strict", *options_of(name), "--script", script, "--log", "-"]
    run = subprocess.run(command, capture_output=True, text=True, cwd=ROOT)
    return run.returncode, run.stdout.splitlines(), run.stderr


def shorten(line):
    return line if len(line) <= LONGEST_LINE else line[:LONGEST_LINE] + " ..."


def tree_nodes(line):
    try:
        event = json.loads(line)
    except ValueError:
        return None
    if event.get("ev") != "tree":
        return None
    return {node.get("path"): node for node in event.get("nodes", [])}


def tree_difference(old, new):
    """The nodes of two tree dumps that differ, one a line."""
    old_nodes, new_nodes = tree_nodes(old), tree_nodes(new)
    if old_nodes is None or new_nodes is None:
        return None
    out = []
    for path in sorted(set(old_nodes) | set(new_nodes)):
        before, after = old_nodes.get(path), new_nodes.get(path)
        if before == after:
            continue
        if before is None or after is None:
            out.append("    node %r %s" % (path, "appeared" if before is None else "is gone"))
            continue
        fields = [key for key in sorted(set(before) | set(after)) if before.get(key) != after.get(key)]
        out.append("    node %r: %s" % (path, ", ".join(
            "%s %s -> %s" % (k, json.dumps(before.get(k)), json.dumps(after.get(k))) for k in fields)))
    return out


def describe(expected, got):
    """The first differing hunks, with line numbers in both logs."""
    out = []
    hunks = [op for op in difflib.SequenceMatcher(None, expected, got, autojunk=False).get_opcodes()
             if op[0] != "equal"]
    for tag, i1, i2, j1, j2 in hunks[:SHOWN_HUNKS]:
        if tag == "replace" and i2 - i1 == j2 - j1:
            for k in range(min(i2 - i1, SHOWN_LINES)):
                old, new = expected[i1 + k], got[j1 + k]
                out.append("  line %d expected: %s" % (i1 + k + 1, shorten(old)))
                out.append("  line %d got:      %s" % (j1 + k + 1, shorten(new)))
                nodes = tree_difference(old, new)
                if nodes:
                    out.extend(nodes[:SHOWN_LINES])
            continue
        for k in range(i1, min(i2, i1 + SHOWN_LINES)):
            out.append("  line %d expected, missing: %s" % (k + 1, shorten(expected[k])))
        for k in range(j1, min(j2, j1 + SHOWN_LINES)):
            out.append("  line %d got, not expected: %s" % (k + 1, shorten(got[k])))
    if len(hunks) > SHOWN_HUNKS:
        out.append("  ... and %d more places that differ" % (len(hunks) - SHOWN_HUNKS))
    return out


def bless_command(sim, names):
    command = ["python3", relative(os.path.join(ROOT, "tools", "script_logs.py"))]
    if os.path.abspath(sim) != DEFAULT_SIM:
        command += ["--sim", relative(sim)]
    return " ".join(command + ["bless", *names])


def check(sim, name):
    if not os.path.isfile(script_path(name)):
        print("script_logs: no script %s" % relative(script_path(name)), file=sys.stderr)
        return 2
    status, got, errors = play(sim, name)
    if status != 0:
        print("script_logs: %s ended with status %d, not 0:\n%s"
              % (relative(script_path(name)), status, errors.rstrip()))
        return 1
    if not os.path.isfile(expected_path(name)):
        print("script_logs: %s has no expected log %s; after reviewing the log, write it with:\n  %s"
              % (relative(script_path(name)), relative(expected_path(name)), bless_command(sim, [name])))
        return 1
    with open(expected_path(name), encoding="utf-8") as f:
        expected = f.read().splitlines()
    if got == expected:
        print("script_logs: %s: %d lines as expected" % (name, len(got)))
        return 0
    print("script_logs: the log of %s differs from %s (expected %d lines, got %d):"
          % (relative(script_path(name)), relative(expected_path(name)), len(expected), len(got)))
    print("\n".join(describe(expected, got)))
    print("If the change is meant, review the whole difference, then write the new expected logs with:")
    print("  " + bless_command(sim, [name]))
    return 1


def bless(sim, names):
    failed = 0
    for name in names or script_names():
        status, got, errors = play(sim, name)
        if status != 0:
            print("script_logs: %s ended with status %d; its expected log is left as it was:\n%s"
                  % (relative(script_path(name)), status, errors.rstrip()), file=sys.stderr)
            failed = 1
            continue
        with open(expected_path(name), "w", encoding="utf-8") as f:
            f.write("\n".join(got) + "\n")
        print("script_logs: wrote %s (%d lines)" % (relative(expected_path(name)), len(got)))
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", default=DEFAULT_SIM, help="the runner (default: %(default)s)")
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("check", help="compare a script's log with its expected log").add_argument("name")
    sub.add_parser("bless", help="write expected logs anew").add_argument("names", nargs="*")
    args = parser.parse_args()
    args.sim = os.path.abspath(args.sim)
    if args.command == "check":
        return check(args.sim, args.name)
    return bless(args.sim, args.names)


if __name__ == "__main__":
    sys.exit(main())
