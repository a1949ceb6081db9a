# SPDX-License-Identifier: MIT
"""Random play: drives plumtwiggle-sim with random but plausible input and fails on a crash, a
sanitizer report, an exit other than the game's own, a hang or a screen that cannot be left.
A failing seed is printed with a shortened script that reproduces it.

    python3 tools/monkey.py --sim build/sim/plumtwiggle-sim --seeds 1-20

See docs/runner.md (Random play).
"""

import argparse
import json
import os
import queue
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

SCREEN_W, SCREEN_H = 960, 640
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sim", "scripts")
# The bundled scripts a seed may start with, by the room it launches into (0: the start
# scenes), so that some seeds play deep into a room, to its popup, before going random. The
# rooms' own come from the game's room registry (load_rooms).
PREFIX_SCRIPTS = {0: ["wholegame.txt", "flow.txt"]}
SCREENS_SEEN = set()
# The popups, for the summary: each by the end of the path or the picture of a node that shows
# only while the popup is up.
POPUPS = {"level-up": "levelUpMenu/home", "leave-the-app": "exitMenu/text/yes",
          "rate-us": "rateusland/yes", "more apps": "moreappPromotionland/crossbtn",
          "big banner": "BigBannerland/cross", "privacy": "privecypolicy/cross.png",
          "cookie notice": "privecypolicy/cookiesBg.png"}
POPUPS_SEEN = set()
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)"
                       r"|runtime error:")


class Failure(Exception):
    """What went wrong in a run; `kind` is what a reduced script must reproduce."""

    def __init__(self, kind, message):
        super().__init__(message)
        self.kind = kind


def sim_command(args, room):
    """The runner reading its script from standard input and writing its log to standard
    output."""
    command = [args.sim, "--script", "-", "--log", "-"]
    if not args.lenient:
        command.append("--strict")
    if args.content:
        command += ["--content", args.content]
    if room:
        command += ["--room", str(room)]
    return command


class Sim:
    """One plumtwiggle-sim process reading its script from a pipe."""

    def __init__(self, args, room, timeout):
        self.timeout = timeout
        self.proc = subprocess.Popen(sim_command(args, room), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, errors="replace")
        self.lines = queue.Queue()
        self.stderr = []
        self.clock = 0.0
        self.exit_status = None  # from the game's own `exit` event
        self.scene_entered = False
        self.screens = set()  # the layers of every scene entered
        self.readers = [threading.Thread(target=self._read_log, daemon=True),
                        threading.Thread(target=self._read_errors, daemon=True)]
        for reader in self.readers:
            reader.start()

    def _read_log(self):
        for line in self.proc.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def _read_errors(self):
        for line in self.proc.stderr:
            self.stderr.append(line)

    def send(self, lines):
        """Sends commands and waits for the tree that follows them; None once the run ended."""
        try:
            self.proc.stdin.write("".join(line + "\n" for line in lines) + "dump-tree\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            return None
        deadline = time.monotonic() + self.timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise Failure("hang", "no answer within %g s of real time" % self.timeout)
            if line is None:
                return None
            event = parse_event(line)
            if event is None:
                continue
            self.clock = max(self.clock, event.get("t", 0.0))
            if event.get("ev") == "exit":
                self.exit_status = event.get("status")
            elif event.get("ev") == "scene" and event.get("phase") == "enter":
                self.scene_entered = True
                self.screens.add(event.get("layer"))
            elif event.get("ev") == "tree":
                for n in visible_nodes(event["nodes"]):
                    POPUPS_SEEN.update(popup for popup, mark in POPUPS.items()
                                       if n["path"].endswith(mark) or n.get("picture") == mark)
                return event["nodes"]

    def finish(self):
        """Closes the script and checks how the run ended."""
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            status = self.proc.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failure("hang", "the run did not end within %g s of its script's end"
                          % self.timeout)
        for reader in self.readers:
            reader.join(self.timeout)
        # The log's last lines may hold the game's own exit.
        while not self.lines.empty():
            event = parse_event(self.lines.get() or "")
            if event and event.get("ev") == "exit":
                self.exit_status = event.get("status")
        check_end(status, self.exit_status, "".join(self.stderr))

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def parse_event(line):
    try:
        return json.loads(line)
    except ValueError:
        return None


def check_end(status, game_status, errors):
    """Raises the failure that a finished run's status and error output show."""
    report = SANITIZER.search(errors)
    if report:
        summary = [l for l in errors.splitlines() if l.startswith("SUMMARY:")]
        raise Failure("sanitizer:" + (report.group(1) or "UndefinedBehaviorSanitizer"),
                      summary[0] if summary else errors.strip().splitlines()[-1])
    if status < 0:
        raise Failure("crash", "killed by signal %d" % -status)
    expected = game_status if game_status is not None else 0
    if status != expected:
        last = errors.strip().splitlines()[-1] if errors.strip() else ""
        raise Failure("status:%d" % status, "exit status %d where the game's is %d%s"
                      % (status, expected, (": " + last) if last else ""))


def visible_nodes(nodes):
    """Nodes that show on screen: visible and opaque with every ancestor, with a box on it."""
    by_path = {n["path"]: n for n in nodes}
    shown = []
    for n in nodes:
        if not n["path"]:
            continue
        parts = n["path"].split("/")
        chain = [by_path.get("/".join(parts[:i])) for i in range(1, len(parts) + 1)]
        if not all(a is not None and a["visible"] and a["opacity"] > 0 for a in chain):
            continue
        x, y, w, h = n["box"]
        if w <= 0 or h <= 0 or x >= SCREEN_W or y >= SCREEN_H or x + w <= 0 or y + h <= 0:
            continue
        shown.append(n)
    return shown


def pick(rng, shown):
    """A random shown node; the leave-the-app panel's yes only now and then, so that most
    seeds play on."""
    weights = [0.05 if n["name"] == "yes" else 1.0 for n in shown]
    return rng.choices(shown, weights)[0]


def point_in(rng, node):
    x, y, w, h = node["box"]
    left, right = max(x, 0.0), min(x + w, SCREEN_W)
    bottom, top = max(y, 0.0), min(y + h, SCREEN_H)
    return rng.uniform(left, right), rng.uniform(bottom, top)


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def random_action(rng, nodes):
    """One random input as script lines."""
    shown = visible_nodes(nodes)
    roll = rng.random()
    if shown and roll < 0.45:
        x, y = point_in(rng, pick(rng, shown))
        return ["tap %s %s" % (fmt(x), fmt(y)), "advance %s" % fmt(rng.uniform(0.1, 2.5))]
    if shown and roll < 0.62:
        (x1, y1), (x2, y2) = point_in(rng, pick(rng, shown)), point_in(rng, pick(rng, shown))
        moves = rng.choice([1, 3, 3, 12, 40, 120, 260])
        return ["drag %s %s %s %s %d" % (fmt(x1), fmt(y1), fmt(x2), fmt(y2), moves),
                "advance %s" % fmt(rng.uniform(0.1, 2.5))]
    if roll < 0.67:
        return ["tap %s %s" % (fmt(rng.uniform(0, SCREEN_W)), fmt(rng.uniform(0, SCREEN_H))),
                "advance 0.5"]
    if roll < 0.72:
        return ["down %s %s" % (fmt(rng.uniform(0, SCREEN_W)), fmt(rng.uniform(0, SCREEN_H))),
                "advance %s" % fmt(rng.uniform(0.1, 1.5)),
                rng.choice(["up", "cancel"]) + " %s %s" % (fmt(rng.uniform(0, SCREEN_W)),
                                                          fmt(rng.uniform(0, SCREEN_H)))]
    if roll < 0.77:
        return ["key " + rng.choice(["back", "back", "backspace"]),
                "advance %s" % fmt(rng.uniform(0.1, 2))]
    if roll < 0.81:
        return ["background", "advance %s" % fmt(rng.uniform(0.1, 5)), "foreground",
                "advance 0.5"]
    if roll < 0.84:
        return ["java " + rng.choice(["returnFromAD", "onCloseReturn"]), "advance 0.5"]
    return ["advance %s" % fmt(min(30.0, rng.expovariate(1 / 2.0)) + 0.1)]


def load_rooms(args):
    """Adds each room of the game's registry, with its playthrough script, to PREFIX_SCRIPTS,
    as the runner's --room-needs lists them."""
    command = [args.sim, "--room-needs"] + (["--content", args.content] if args.content else [])
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        rooms = json.loads(done.stdout)["rooms"]
    except (ValueError, KeyError) as e:
        raise SystemExit("monkey: %s --room-needs gave no list of rooms (%s): %s"
                         % (args.sim, e, done.stderr.strip()))
    for room in rooms:
        PREFIX_SCRIPTS[room["room"]] = [room["script"]]


def prefix(rng, room):
    """The first lines of a bundled script for the room, or nothing."""
    if rng.random() >= 0.4:
        return []
    with open(os.path.join(SCRIPTS, rng.choice(PREFIX_SCRIPTS[room]))) as f:
        lines = [l.split("#", 1)[0].strip() for l in f]
    lines = [l for l in lines if l and l != "dump-tree" and l != "dump-settings"
             and not l.startswith("wait-network")]
    return lines[:rng.randint(1, len(lines))]


def leave_probe(sim, nodes, script, max_taps):
    """Taps the shown nodes one by one, topmost first, until a new scene is entered; a failure
    when none of them leads anywhere."""
    tried = set()
    for _ in range(max_taps):
        if nodes is None:
            return None
        shown = [n for n in reversed(visible_nodes(nodes)) if n["path"] not in tried]
        if not shown:
            break
        target = shown[0]
        tried.add(target["path"])
        x, y, w, h = target["box"]
        cx = min(max(x + w / 2, 0.0), SCREEN_W - 1)
        cy = min(max(y + h / 2, 0.0), SCREEN_H - 1)
        lines = ["tap %s %s" % (fmt(cx), fmt(cy)), "advance 3"]
        script.extend(lines)
        nodes = sim.send(lines)
        if sim.scene_entered:
            return nodes
    if nodes is not None:
        raise Failure("stuck", "no tap on any shown node leaves the screen (%d tried)"
                      % len(tried))
    return None


def play(args, seed):
    """Plays one seed; returns (room, script, game time, the game's own exit status or None)
    or raises Failure with the first three set."""
    rng = random.Random(seed)
    room = rng.choice([0, 0] + sorted(r for r in PREFIX_SCRIPTS if r))
    script = []
    sim = Sim(args, room, args.timeout)
    try:
        nodes = sim.send([])
        # The bundled scripts tap nodes by name, which a damaged pack may lack.
        lines = [] if args.lenient else prefix(rng, room)
        if lines and nodes is not None:
            script.extend(lines)
            nodes = sim.send(lines)
        since_scene = 0
        for _ in range(args.actions):
            if nodes is None:
                break
            sim.scene_entered = False
            lines = random_action(rng, nodes)
            script.extend(lines)
            nodes = sim.send(lines)
            since_scene = 0 if sim.scene_entered else since_scene + 1
            if since_scene >= args.stuck_after and nodes is not None:
                sim.scene_entered = False
                nodes = leave_probe(sim, nodes, script, args.probe_taps)
                since_scene = 0
        sim.finish()
    except Failure as failure:
        sim.kill()
        SCREENS_SEEN.update(sim.screens)
        failure.room, failure.script, failure.clock = room, script, sim.clock
        raise failure
    SCREENS_SEEN.update(sim.screens)
    return room, script, sim.clock, sim.exit_status


def replay(args, room, lines):
    """Runs a script in one go; the kind of failure it shows, or None."""
    try:
        done = subprocess.run(sim_command(args, room), input="".join(l + "\n" for l in lines), text=True,
                              capture_output=True, errors="replace", timeout=args.timeout)
    except subprocess.TimeoutExpired:
        return "hang"
    exits = [e for e in map(parse_event, done.stdout.splitlines())
             if e and e.get("ev") == "exit"]
    try:
        check_end(done.returncode, exits[-1]["status"] if exits else None, done.stderr)
    except Failure as failure:
        return failure.kind
    return None


def reduce(args, room, lines, kind):
    """Removes chunks of lines while the run still fails the same way (delta debugging)."""
    chunks = 2
    while len(lines) >= 2:
        size = max(1, len(lines) // chunks)
        removed = False
        for start in range(0, len(lines), size):
            candidate = lines[:start] + lines[start + size:]
            if candidate and replay(args, room, candidate) == kind:
                lines, chunks, removed = candidate, max(chunks - 1, 2), True
                break
        if not removed:
            if size == 1:
                break
            chunks = min(len(lines), chunks * 2)
    return lines


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        seeds.extend(range(int(first), int(last or first) + 1))
    return seeds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", required=True, help="the plumtwiggle-sim program")
    parser.add_argument("--content", help="the content folder (default: the runner's)")
    parser.add_argument("--lenient", action="store_true",
                        help="missing content does not fail a seed (for a damaged pack)")
    parser.add_argument("--seeds", default="1-10", help="seeds, as 1-10 or 3,7,20-25")
    parser.add_argument("--actions", type=int, default=300, help="random inputs a seed")
    parser.add_argument("--stuck-after", type=int, default=120,
                        help="inputs on one screen before trying to leave it")
    parser.add_argument("--probe-taps", type=int, default=60,
                        help="taps the leave test makes before calling a screen stuck")
    parser.add_argument("--timeout", type=float, default=120,
                        help="real seconds a command may take before the run counts as hung")
    parser.add_argument("--no-reduce", action="store_true",
                        help="print a failing seed's whole script")
    args = parser.parse_args()

    load_rooms(args)
    failed = 0
    total_clock = 0.0
    seeds = parse_seeds(args.seeds)
    for seed in seeds:
        try:
            room, script, clock, ended = play(args, seed)
            total_clock += clock
            print("monkey: seed %d: room %d, %d lines, %.1f s of game time: ok%s"
                  % (seed, room, len(script), clock, "" if ended is None
                     else " (the game ended itself, status %d)" % ended), flush=True)
        except Failure as failure:
            failed += 1
            total_clock += failure.clock
            print("monkey: seed %d FAILED: %s: %s (room %d, %.1f s of game time, %d lines)"
                  % (seed, failure.kind, failure, failure.room, failure.clock,
                     len(failure.script)), flush=True)
            lines = failure.script
            if not args.no_reduce and failure.kind != "stuck":
                kind = replay(args, failure.room, lines)
                if kind == failure.kind:
                    lines = reduce(args, failure.room, lines, kind)
                else:
                    print("monkey: the recorded script alone gives %s; not shortened" % kind)
            print("monkey: to reproduce (%d lines):\n  %s <<'EOF'\n%s\nEOF"
                  % (len(lines), " ".join(["plumtwiggle-sim"] + sim_command(args, failure.room)[1:]),
                     "\n".join(lines)), flush=True)
    print("monkey: %d seeds, %d failed, %.1f s of game time; screens: %s; popups: %s"
          % (len(seeds), failed, total_clock, ", ".join(sorted(SCREENS_SEEN)),
             ", ".join(sorted(POPUPS_SEEN))))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
