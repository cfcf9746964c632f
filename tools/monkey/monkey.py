#!/usr/bin/env python3
"""Random play: drives the real binary headless through every screen with random taps, drags,
multi-touch (including ups and moves for ids never put down), keys (mostly the back key) and
now and then a trip to the background.

Each worker keeps its own save folder and launches the game again and again; at the end the
save must hold `no` in 1..21 and `visit_cnt` equal to the launches made. Any sanitizer report,
crash, non-zero exit or hang fails the run. The seed is printed; the same seed replays the same
scripts, and a failing launch keeps its script, trace and output in the work folder.

Frames per screen are counted from the traces (scene events) and printed at the end.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile

SCREENS = ["HelpLayer", "TitleLayer", "SelectLayer", "GameLayer", "ResultLayer", "ClearLayer"]
REPORT_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                "SUMMARY: UndefinedBehaviorSanitizer", "==ERROR")


def random_point(rng):
    # Half the touches aim at the lower part where most buttons and the control band are.
    if rng.random() < 0.5:
        return rng.uniform(0, 320), rng.uniform(0, 200)
    return rng.uniform(-10, 330), rng.uniform(-10, 578)


def random_script(rng, start, frames):
    """Script lines from frame `start` to `frames`, with touches that may be held or lost."""
    lines = []
    held = {}  # id -> (x, y)
    next_id = 1
    f = start
    while f < frames:
        f += rng.choice([1, 1, 2, 3, 5, 8, 13, 30, 60])
        if f >= frames:
            break
        r = rng.random()
        if r < 0.35:
            x, y = random_point(rng)
            lines.append(f"{f} tap {x:.1f} {y:.1f}")
        elif r < 0.55:
            # Two or three fingers at once, in one event.
            for _ in range(rng.choice([1, 2, 2, 3])):
                x, y = random_point(rng)
                held[next_id] = (x, y)
                lines.append(f"{f} down {next_id} {x:.1f} {y:.1f}")
                next_id = next_id % 1000 + 1
        elif r < 0.70 and held:
            for i in rng.sample(sorted(held), rng.randint(1, len(held))):
                x, y = held[i]
                x, y = x + rng.uniform(-40, 40), y + rng.uniform(-40, 40)
                held[i] = (x, y)
                lines.append(f"{f} move {i} {x:.1f} {y:.1f}")
        elif r < 0.85 and held:
            for i in rng.sample(sorted(held), rng.randint(1, len(held))):
                x, y = held.pop(i)
                lines.append(f"{f} up {i} {x:.1f} {y:.1f}")
        elif r < 0.90:
            # Ids never put down, or lifted twice.
            i = rng.randint(500, 999)
            x, y = random_point(rng)
            lines.append(f"{f} {rng.choice(['up', 'move'])} {i} {x:.1f} {y:.1f}")
        elif r < 0.93:
            lines.append(f"{f} key 6")
        elif r < 0.94:
            lines.append(f"{f} key {rng.randint(0, 199)}")
        elif r < 0.945:
            # The phone's home button: away for a moment, then back (sometimes touched while away).
            back = f + rng.randint(1, 120)
            lines.append(f"{f} background")
            if rng.random() < 0.3:
                x, y = random_point(rng)
                lines.append(f"{f + 1} tap {x:.1f} {y:.1f}")
            lines.append(f"{back} foreground")
            f = back
        # else: the child looks at the screen for a while
    return lines


def frames_per_screen(trace_path, total):
    """Frames each screen was shown, and how often the review prompt's yes opened this
    game's own store page (the default package name)."""
    counts = collections.Counter()
    store_visits = 0
    current, since = None, 0
    end = total
    with open(trace_path, encoding="utf-8") as t:
        for line in t:
            e = json.loads(line)
            if e["type"] == "scene":
                if current is not None:
                    counts[current] += e["frame"] - since
                current, since = e["layer"], e["frame"]
            elif e["type"] == "quit":
                end = e["frame"]
            elif e["type"] == "host" and e["method"] == "showBrowser" and \
                    "id=com.skyvoltgames.skyvolt&" in e["args"][0]:
                store_visits += 1
    if current is not None:
        counts[current] += end - since
    return counts, store_visits


def read_save(data):
    path = os.path.join(data, "tavuro.db")
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        ok = db.execute("pragma integrity_check").fetchone()[0]
        row = db.execute("select no, visit_cnt from user_table where id = 1").fetchone()
        return ok, row
    finally:
        db.close()


launch_counts = {}  # data folder -> visit_cnt after its last launch


def one_launch(args, rng, work, data, n):
    """One launch; returns (frames per screen, problem or None)."""
    kind = rng.random()
    cmd = [args.binary, "--headless", "--data-dir", data, "--set",
           "icon_list_url=http://127.0.0.1:9/list.txt"]
    lines, start = [], 0
    if kind < 0.15 and args.runs:
        # A recorded win of the last stage first, so the clear screen gets its share.
        with open(os.path.join(args.runs, "stage20.txt"), encoding="utf-8") as r:
            lines = [l.strip() for l in r if l.strip() and not l.startswith("#")]
        start = max(int(l.split()[0]) for l in lines) + 240
        cmd += ["--stage", "20"]
    elif kind < 0.40:
        cmd += ["--stage", str(rng.randint(1, 20))]
    frames = start + args.frames
    lines += random_script(rng, start, frames)
    if rng.random() >= args.draw:
        cmd.append("--no-draw")
    script = os.path.join(work, f"launch{n}.txt")
    trace = os.path.join(work, f"launch{n}.jsonl")
    with open(script, "w", encoding="utf-8") as s:
        s.write("\n".join(lines) + "\n")
    cmd += ["--frames", str(frames), "--script", script, "--trace", trace]
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, errors="replace",
                           timeout=args.timeout)
    except subprocess.TimeoutExpired:
        return collections.Counter(), f"hang: {' '.join(cmd)}"
    report = next((m for m in REPORT_MARKS if m in p.stderr), None)
    if p.returncode != 0 or report:
        with open(os.path.join(work, f"launch{n}.err"), "w", encoding="utf-8") as e:
            e.write(p.stderr)
        return collections.Counter(), (f"exit {p.returncode} ({report or 'no report'}): "
                                       f"{' '.join(cmd)}\n{p.stderr[-3000:]}")
    counts, store_visits = frames_per_screen(trace, frames)
    # The launch counts one; the review prompt's answers add their own (no: 1, yes: 20).
    before = launch_counts.get(data, 0)
    ok, row = read_save(data)
    after = row[1] if row else None
    allowed = {21} if store_visits else {1, 2}
    if ok != "ok" or after is None or after - before not in allowed or not 1 <= row[0] <= 21:
        return counts, (f"save after launch: integrity {ok}, row {row}, count before {before}: "
                        f"{' '.join(cmd)}")
    launch_counts[data] = after
    os.remove(script)
    os.remove(trace)
    return counts, None


def worker(args, index):
    seed = args.seed * 1000 + index
    rng = random.Random(seed)
    work = os.path.join(args.work, f"worker{index}")
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    total = collections.Counter()
    for n in range(args.launches):
        counts, problem = one_launch(args, rng, work, data, n)
        total.update(counts)
        if problem:
            return total, f"worker {index} (seed {seed}) launch {n}: {problem}"
    ok, row = read_save(data)
    if ok != "ok":
        return total, f"worker {index}: integrity_check says {ok}"
    answers = row[1] - args.launches if row else None
    if row is None or not (1 <= row[0] <= 21) or answers < 0:
        return total, f"worker {index}: save holds {row}, launches {args.launches}"
    total["(launches)"] += args.launches
    total["(prompt answers counted)"] += answers
    shutil.rmtree(work)
    return total, None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--runs", help="folder of recorded winning runs (stageNN.txt)")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--workers", type=int, default=1, help="independent saves, run in parallel")
    ap.add_argument("--launches", type=int, default=5, help="launches per worker")
    ap.add_argument("--frames", type=int, default=2000, help="random frames per launch")
    ap.add_argument("--draw", type=float, default=0.2, help="share of launches that draw")
    ap.add_argument("--timeout", type=float, default=600, help="seconds before a launch hangs")
    ap.add_argument("--work", default=None, help="work folder (default: a temporary one)")
    ap.add_argument("--every-screen", action="store_true", help="fail if a screen got no frames")
    args = ap.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randint(1, 10**9)
    print(f"monkey: seed {args.seed}", flush=True)
    args.work = args.work or tempfile.mkdtemp(prefix="skyvolt-monkey-")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")

    total = collections.Counter()
    problems = []
    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for counts, problem in pool.map(lambda i: worker(args, i), range(args.workers)):
            total.update(counts)
            if problem:
                problems.append(problem)
    print("monkey: frames per screen")
    for s in SCREENS + sorted(set(total) - set(SCREENS)):
        print(f"  {s:26} {total[s]:10d}")
    print(f"  {'all':26} {sum(total[s] for s in total if not s.startswith('(')):10d}")
    print(f"monkey: {args.workers * args.launches} launches")
    for p in problems:
        print("monkey: FAILED", p)
    missing = [s for s in SCREENS if total[s] == 0]
    if missing and args.every_screen:
        problems.append(f"screens never reached: {missing}")
        print("monkey: FAILED", problems[-1])
    if problems:
        print(f"monkey: work folder kept: {args.work}")
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
