"""The Debian package as a player's machine meets it.

Builds the package from a copy of the source tree (dpkg-buildpackage, as a packager would),
checks it with lintian, removes the copy, unpacks the package into a temporary root with
dpkg-deb -x and, from there, checks the desktop entry, the metainfo and the icons and plays
stage 1's recorded run headless: the unpacked program must find everything it needs beside
itself.

usage: package_test.py SOURCE_DIR WORK_DIR FIXTURES_DIR VERSION
"""
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys

source, work, fixtures, version = sys.argv[1:5]
failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg, flush=True)


def run(cmd, cwd=None, env=None, log=None):
    """Runs cmd; its output goes to log (a file name) or is returned."""
    if log:
        with open(log, "w") as out:
            r = subprocess.run(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
        return r.returncode, open(log, errors="replace").read()
    r = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True, errors="replace")
    return r.returncode, r.stdout + r.stderr


for tool in ("dpkg-buildpackage", "dh", "lintian", "desktop-file-validate", "appstreamcli", "git"):
    if shutil.which(tool) is None:
        sys.exit("missing %s (scripts/setup-test installs it)" % tool)

shutil.rmtree(work, ignore_errors=True)
src = os.path.join(work, "src")
os.makedirs(src)

# The tree as committed plus new files not ignored, without any build folder in it.
rc, listing = run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"])
if rc != 0:
    sys.exit("not a git checkout: " + listing)
for rel in listing.split("\0"):
    if rel and os.path.isfile(os.path.join(source, rel)):
        os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
        shutil.copy2(os.path.join(source, rel), os.path.join(src, rel))

env = dict(os.environ, DEB_BUILD_OPTIONS="nocheck parallel=%d" % min(8, os.cpu_count() or 1))
rc, out = run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=src, env=env,
              log=os.path.join(work, "build.log"))
if rc != 0:
    sys.exit("dpkg-buildpackage failed:\n" + out[-4000:])
rc, changelog_version = run(["dpkg-parsechangelog", "-S", "Version"], cwd=src)
changelog_version = changelog_version.strip()
changelog_date = run(["date", "-u", "-d", run(["dpkg-parsechangelog", "-S", "Date"], cwd=src)[1].strip(),
                      "+%Y-%m-%d"])[1].strip()
if changelog_version != version:
    fail("debian/changelog is at %s, the project at %s" % (changelog_version, version))
deb = os.path.join(work, "skyvolt_%s_%s.deb" % (changelog_version, run(
    ["dpkg-architecture", "-qDEB_HOST_ARCH"])[1].strip()))
changes = deb[:-len(".deb")] + ".changes"

rc, out = run(["lintian", "--fail-on", "error", changes])
print(out, flush=True)
if rc != 0:
    fail("lintian reports errors")

# Nothing of the source tree may be left for the program to fall back on.
shutil.rmtree(src)
root = os.path.join(work, "root")
rc, out = run(["dpkg-deb", "-x", deb, root])
if rc != 0:
    sys.exit("dpkg-deb -x failed: " + out)
usr = os.path.join(root, "usr")
app_id = "com.skyvoltgames.skyvolt"

for path in (["games/skyvolt", "share/skyvolt/assets/res/createTable.sql",
              "share/skyvolt/assets/Retina/title_back.png", "share/man/man6/skyvolt.6.gz"] +
             ["share/icons/hicolor/%dx%d/apps/skyvolt.png" % (n, n) for n in (48, 64, 128, 256, 512)]):
    if not os.path.isfile(os.path.join(usr, path)):
        fail("the package has no /usr/" + path)

rc, out = run(["desktop-file-validate", os.path.join(usr, "share/applications", app_id + ".desktop")])
if rc != 0 or "error" in out:
    fail("desktop-file-validate: " + out)
metainfo = os.path.join(usr, "share/metainfo", app_id + ".metainfo.xml")
rc, out = run(["appstreamcli", "validate", "--no-net", metainfo])
if rc != 0:
    fail("appstreamcli validate: " + out)
release = re.search(r'<release version="([^"]*)" date="([^"]*)"', open(metainfo).read())
if not release or release.group(1) != version:
    fail("the metainfo's release is not %s: %s" % (version, release and release.group(0)))
elif release.group(2) != changelog_date:
    fail("the metainfo's release is dated %s, debian/changelog %s" % (release.group(2), changelog_date))

game = os.path.join(usr, "games/skyvolt")
rc, out = run([game, "--version"])
if rc != 0 or out != "skyvolt %s\n" % version:
    fail("--version answered %d %r" % (rc, out))

# Stage 1's recorded run, as the replay tests play it, from a folder that is not the source's.
script = os.path.join(fixtures, "runs", "stage01.txt")
if not os.path.isfile(script):
    sys.exit("missing test fixture " + script)
last = max(int(line.split()[0]) for line in open(script) if line.strip() and line[0] != "#")
data = os.path.join(work, "data")
os.makedirs(data)
trace = os.path.join(work, "trace.jsonl")
env = {k: v for k, v in os.environ.items() if k != "SKYVOLT_ASSETS"}
env.update(SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
rc, out = run([game, "--headless", "--no-draw", "--stage", "1", "--script", script, "--data-dir", data,
               "--trace", trace, "--frames", str(last + 240),
               "--set", "icon_list_url=http://127.0.0.1:9/list_android.txt"], cwd=work, env=env)
if rc != 0:
    fail("the run ended with %d: %s" % (rc, out))
events = [json.loads(line) for line in open(trace)] if os.path.exists(trace) else []
for e in events:
    if e["type"] == "log" and "not found" in e["text"]:
        fail("logged: " + e["text"])
sounds = [(e["frame"], e["file"]) for e in events if e["type"] == "sound"]
if any(f == "fm007.wav" for _, f in sounds):
    fail("missed: %s" % sounds)
cleared = [fr for fr, f in sounds if f == "power32.wav"]
if not cleared:
    fail("never cleared stage 1: %s" % sounds)
elif not any(e["type"] == "scene" and e["layer"] == "SelectLayer" and e["frame"] > cleared[0]
             for e in events):
    fail("no stage select after the clear")
try:
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(data, "tavuro.db"), uri=True)
    saved = db.execute("select no from user_table where id = 1").fetchone()
except sqlite3.Error as e:
    saved = str(e)
if saved != (2,):
    fail("the save's next stage is %s, not 2" % (saved,))

if failures:
    sys.exit("%d failure(s)" % len(failures))
print("the package builds, passes lintian and plays stage 1 from", root)
