#!/usr/bin/env python3
"""Random play: drives the real binary headless through every screen with random taps, drags,
multi-touch (including ups and moves for ids never put down), keys (mostly the back key) and
now and then a trip to the background.

Some launches are tours: aimed taps at the buttons of the screen the tour expects (the pause
dialog's, the result and clear screens', the review prompt's), with random touches between
them; others first play a recorded win (of the furthest open stage, or of the last stage). An
aimed tap counts as a press when the trace shows what that button does right after it.

Each worker keeps its own save folder and launches the game again and again. After every launch
the save must pass its integrity check and its progress must stay in bounds: `no` in 1..21 and
never backwards, at most one more stage opened per clear played, and `visit_cnt` raised by
exactly the launch plus what an answer to the review prompt adds. Any sanitizer report, crash,
non-zero exit or hang fails the run. The seed is printed; the same seed replays the same
scripts, and a failing launch keeps its script, trace and output in the work folder.

Frames per screen and presses per button are counted from the traces and printed at the end;
--every-screen fails a run that missed one of either.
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


# Buttons in the game's 320x568 coordinates, y up: screen, spot, and what the trace shows
# right after a press.
BUTTONS = {
    "title.start": ("TitleLayer", (160, 232)),
    "review.no": ("TitleLayer", (100, 269)),
    "review.yes": ("TitleLayer", (220, 269)),
    "select.stage": ("SelectLayer", None),
    "select.back": ("SelectLayer", (160, 40)),
    "game.stop": ("GameLayer", (277, 483)),
    "game.back-key": ("GameLayer", None),
    "pause.no": ("GameLayer", (104.5, 257)),
    "pause.yes": ("GameLayer", (215.5, 257)),
    "result.no": ("ResultLayer", (93, 240)),
    "result.yes": ("ResultLayer", (227, 240)),
    "clear.title": ("ClearLayer", (80.5, 39)),
    "clear.share": ("ClearLayer", (239.5, 39)),
}
FADE = 40  # frames a scene change takes before the new screen answers
SOUND_CLEAR = "power32.wav"


def stage_spot(stage):
    col, row = (stage - 1) % 4, (stage - 1) // 4
    return 51 + 73 * col, 408 - 73 * row


def band_touches(rng, start, frames):
    """Thumbs on the control band for a while: the run goes on, the player may launch and fall."""
    lines, f = [], start
    while f < start + frames:
        x = rng.choice([80, 240]) + rng.uniform(-60, 60)
        hold = rng.randint(2, 40)
        if rng.random() < 0.5:
            lines += [f"{f} down 7 {x:.1f} 60", f"{f + hold} up 7 {x:.1f} 60"]
        f += hold + rng.randint(1, 30)
    return lines, f


def tour_script(rng, start, frames, screen, open_no, answer):
    """Aimed taps at the buttons of the screen the tour expects, from `screen` on. Returns the
    lines and the aimed presses as (frame, button). A fall or a stray touch can take the game
    elsewhere: the trace tells afterwards which presses landed."""
    lines, aims = [], []
    f = max(start, 30)  # the first screen's own fade-in and the review prompt's arrival

    def press(name, spot=None, wait=FADE):
        nonlocal f
        x, y = spot or BUTTONS[name][1]
        lines.append(f"{f} tap {x:.1f} {y:.1f}")
        aims.append((f, name))
        f += wait

    while f < frames - FADE:
        if screen == "TitleLayer":
            if answer:
                press(f"review.{answer}", wait=10)
                answer = None
            if rng.random() < 0.1:
                more, f = band_touches(rng, f, rng.randint(20, 80))  # taps on the strip and around
                lines += more
            press("title.start")
            screen = "SelectLayer"
        elif screen == "SelectLayer":
            if rng.random() < 0.15:
                press("select.back")
                screen = "TitleLayer"
            else:
                press("select.stage", stage_spot(rng.randint(1, min(open_no, 20))))
                screen = "GameLayer"
        elif screen == "GameLayer":
            more, f = band_touches(rng, f, rng.randint(10, 150))
            lines += more
            if rng.random() < 0.5:
                lines.append(f"{f} key 6")
                aims.append((f, "game.back-key"))
                f += 10
            else:
                press("game.stop", wait=10)
            if rng.random() < 0.4:
                press("pause.no", wait=10)
            else:
                press("pause.yes")
                screen = "ResultLayer"
        elif screen == "ResultLayer":
            if rng.random() < 0.5:
                press("result.no")
                screen = "TitleLayer"
            else:
                press("result.yes")
                screen = "GameLayer"
        elif screen == "ClearLayer":
            press("clear.share", wait=rng.randint(10, 60))  # the share sheet leaves it be
            press("clear.title")
            screen = "TitleLayer"
    return lines, aims


def presses_seen(events, aims):
    """Which aimed presses did what their button does, judged from the trace."""
    at = collections.defaultdict(list)
    for e in events:
        at[e["frame"]].append(e)

    def near(f):
        return [e for g in range(f, f + 3) for e in at.get(g, [])]

    def scene_to(evs, layer):
        return any(e["type"] == "scene" and e["layer"] == layer for e in evs)

    checks = {
        "title.start": lambda evs: scene_to(evs, "SelectLayer"),
        "select.stage": lambda evs: scene_to(evs, "GameLayer"),
        "select.back": lambda evs: scene_to(evs, "TitleLayer"),
        "game.stop": lambda evs: any(e["type"] == "pause" for e in evs),
        "game.back-key": lambda evs: any(e["type"] == "pause" for e in evs),
        "pause.no": lambda evs: any(e["type"] == "resume" for e in evs)
        and not any(e["type"] == "scene" for e in evs),
        "pause.yes": lambda evs: any(e["type"] == "resume" for e in evs)
        and scene_to(evs, "ResultLayer"),
        "result.no": lambda evs: scene_to(evs, "TitleLayer"),
        "result.yes": lambda evs: scene_to(evs, "GameLayer"),
        "clear.title": lambda evs: scene_to(evs, "TitleLayer"),
        "clear.share": lambda evs: any(e["type"] == "host" and e["method"] == "btnTweete"
                                       for e in evs),
        "review.yes": lambda evs: any(e["type"] == "host" and e["method"] == "showBrowser"
                                      for e in evs),
    }
    seen = collections.Counter()
    for f, name in aims:
        if name in checks and checks[name](near(f)):
            seen[name] += 1
    return seen


def frames_per_screen(events, total):
    """Frames each screen was shown, how often the review prompt's yes opened this game's own
    store page (the default package name), and how many stages were cleared."""
    counts = collections.Counter()
    store_visits = clears = 0
    current, since = None, 0
    end = total
    for e in events:
        if e["type"] == "scene":
            if current is not None:
                counts[current] += e["frame"] - since
            current, since = e["layer"], e["frame"]
        elif e["type"] == "quit":
            end = e["frame"]
        elif e["type"] == "host" and e["method"] == "showBrowser" and \
                "id=com.skyvoltgames.skyvolt&" in e["args"][0]:
            store_visits += 1
        elif e["type"] == "sound" and e["file"] == SOUND_CLEAR:
            clears += 1
    if current is not None:
        counts[current] += end - since
    return counts, store_visits, clears


def read_save(data):
    path = os.path.join(data, "tavuro.db")
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        ok = db.execute("pragma integrity_check").fetchone()[0]
        row = db.execute("select no, visit_cnt from user_table where id = 1").fetchone()
        return ok, row
    finally:
        db.close()


saves = {}  # data folder -> (no, visit_cnt) after its last launch
KINDS = ["random", "random", "random-stage", "tour", "tour", "win-open", "win-last"]


def prompt_due(visits_before):
    """The launch raises the count by one; the title offers the review at these counts."""
    return visits_before + 1 in (4, 8, 12)


def one_launch(args, rng, work, data, n, kind, answer):
    """One launch; returns (frames per screen, button presses, problem or None)."""
    cmd = [args.binary, "--headless", "--data-dir", data, "--set",
           "icon_list_url=http://127.0.0.1:9/list.txt"]
    no_before, visits_before = saves.get(data, (1, 0))
    lines, aims, start, screen = [], [], 0, "TitleLayer"
    if kind.startswith("win-") and args.runs:
        # A recorded win first: of the furthest open stage (a clear that opens the next one),
        # or of the last stage, so that the clear screen gets its share.
        stage = min(no_before, 20) if kind == "win-open" else 20
        with open(os.path.join(args.runs, f"stage{stage:02d}.txt"), encoding="utf-8") as r:
            lines = [l.strip() for l in r if l.strip() and not l.startswith("#")]
        start = max(int(l.split()[0]) for l in lines) + 240
        screen = "ClearLayer" if stage == 20 else "SelectLayer"
        cmd += ["--stage", str(stage)]
    elif kind == "random-stage":
        cmd += ["--stage", str(rng.randint(1, 20))]
    frames = start + args.frames
    if kind == "tour" or kind.startswith("win-"):
        more, aims = tour_script(rng, start, frames, screen, no_before,
                                 answer if prompt_due(visits_before) else None)
        lines += more
    else:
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
        return collections.Counter(), collections.Counter(), f"hang: {' '.join(cmd)}"
    report = next((m for m in REPORT_MARKS if m in p.stderr), None)
    if p.returncode != 0 or report:
        with open(os.path.join(work, f"launch{n}.err"), "w", encoding="utf-8") as e:
            e.write(p.stderr)
        return collections.Counter(), collections.Counter(), (
            f"exit {p.returncode} ({report or 'no report'}): {' '.join(cmd)}\n{p.stderr[-3000:]}")
    with open(trace, encoding="utf-8") as t:
        events = [json.loads(line) for line in t]
    counts, store_visits, clears = frames_per_screen(events, frames)
    presses = presses_seen(events, aims)
    ok, row = read_save(data)
    problem = None
    if ok != "ok" or row is None:
        problem = f"integrity {ok}, row {row}"
    else:
        no, visits = row
        # The launch counts one; the review prompt's answers add their own (no: 1, yes: 20).
        allowed = {21} if store_visits else ({1, 2} if prompt_due(visits_before) else {1})
        if not 1 <= no <= 21:
            problem = f"no {no} out of 1..21"
        elif no < no_before:
            problem = f"no went back from {no_before} to {no}"
        elif no - no_before > clears:
            problem = f"no went from {no_before} to {no} with {clears} clears"
        elif visits - visits_before not in allowed:
            problem = f"visit_cnt went from {visits_before} to {visits}, allowed +{sorted(allowed)}"
        elif visits - visits_before == 2:
            presses["review.no"] += 1
    if problem:
        return counts, presses, f"save after launch ({kind}): {problem}: {' '.join(cmd)}"
    saves[data] = row
    os.remove(script)
    os.remove(trace)
    return counts, presses, None


def worker(args, index):
    seed = args.seed * 1000 + index
    rng = random.Random(seed)
    work = os.path.join(args.work, f"worker{index}")
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    total, presses = collections.Counter(), collections.Counter()
    kinds = []
    for n in range(args.launches):
        if not kinds:
            kinds = KINDS[:]
            rng.shuffle(kinds)
        # The first launch shows the help screen: random play there, before any --stage.
        kind = "random" if n == 0 else kinds.pop()
        # When the title will offer the review, a tour answers it: workers take turns at yes.
        if prompt_due(saves.get(data, (1, 0))[1]):
            kinds.append(kind)
            kind = "tour"
        answer = "yes" if (index + n) % 2 else "no"
        counts, pressed, problem = one_launch(args, rng, work, data, n, kind, answer)
        total.update(counts)
        presses.update(pressed)
        if problem:
            return total, presses, f"worker {index} (seed {seed}) launch {n}: {problem}"
    total["(launches)"] += args.launches
    shutil.rmtree(work)
    return total, presses, None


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
    ap.add_argument("--every-screen", action="store_true", help="fail if a screen got no frames or a button no press")
    args = ap.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randint(1, 10**9)
    print(f"monkey: seed {args.seed}", flush=True)
    args.work = args.work or tempfile.mkdtemp(prefix="skyvolt-monkey-")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")

    total, presses = collections.Counter(), collections.Counter()
    problems = []
    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for counts, pressed, problem in pool.map(lambda i: worker(args, i), range(args.workers)):
            total.update(counts)
            presses.update(pressed)
            if problem:
                problems.append(problem)
    print("monkey: frames per screen")
    for s in SCREENS + sorted(set(total) - set(SCREENS)):
        print(f"  {s:26} {total[s]:10d}")
    print(f"  {'all':26} {sum(total[s] for s in total if not s.startswith('(')):10d}")
    print("monkey: presses per button (aimed, and seen in the trace)")
    for b in BUTTONS:
        print(f"  {b:26} {presses[b]:10d}")
    print(f"monkey: {args.workers * args.launches} launches")
    for p in problems:
        print("monkey: FAILED", p)
    missing = [s for s in SCREENS if total[s] == 0] + [b for b in BUTTONS if presses[b] == 0]
    if missing and args.every_screen:
        problems.append(f"screens or buttons never reached: {missing}")
        print("monkey: FAILED", problems[-1])
    if problems:
        print(f"monkey: work folder kept: {args.work}")
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
