#!/usr/bin/env bash
# Frame intervals of the desktop game in a real window on a virtual display with the OpenGL
# renderer, over 60 s through stage 20 (its recorded winning run), the clear screen, the title,
# the stage select, stage 1 with a miss and the result screen, six times round.
# The renderer is the one SDL picks, as on a player's desktop (OpenGL, its drawing batched); the
# run fails if it is not OpenGL.
# Usage: bench/desktop_pacing.sh [BINARY [WxH]]   (default build/skyvolt, 640x1136; needs xvfb-run)
# FRAMES=FILE keeps the per-frame log (see SKYVOLT_FRAME_LOG in bench/README.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/skyvolt}
size=${2:-640x1136}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  grep -v '^#' "$root/tests/fixtures/runs/stage20.txt"
  echo "1100 tap 80 39" # clear screen: back to the title
  for i in 0 1 2 3 4 5; do
    f=$((1150 + 380 * i))
    echo "$((f + 10)) tap 160 232"  # start
    echo "$((f + 50)) tap 51 408"   # stage 1
    echo "$((f + 100)) down 1 80 60" # launch, land: a miss
    echo "$((f + 104)) up 1 80 60"
    echo "$((f + 330)) tap 93 240"  # result screen: to the title
  done
  echo "3600 quit"
} >"$tmp/route.txt"
SKYVOLT_FRAME_LOG="$tmp/frames.txt" SDL_AUDIODRIVER=dummy \
  SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1200x2000x24' "$bin" --stage 20 \
  --frame-size "$size" --data-dir "$tmp" --script "$tmp/route.txt" \
  --set icon_list_url=http://127.0.0.1:9/list.txt >"$tmp/out.txt" 2>&1
[ -n "${FRAMES:-}" ] && cp "$tmp/frames.txt" "$FRAMES"
if ! grep -q '^renderer: opengl' "$tmp/out.txt"; then
  echo "not drawn with OpenGL: $(grep -m1 '^renderer' "$tmp/out.txt" || echo 'no renderer line')" >&2
  exit 1
fi
printf '%s, load average %s: ' "$size" "$(cut -d' ' -f1 /proc/loadavg)"
# After the first second: intervals sorted for the percentiles, the frame's own work beside, and
# how many frames were drawn too late to wait for their due time (their work overran).
tail -n +61 "$tmp/frames.txt" | sort -n -k1,1 | awk '
  { iv[NR] = $1; if ($1 > 33) over++; if ($2 > wmax) wmax = $2; wsum += $2
    if ($3 != "" && $3 < 0.01) overran++ }
  END {
    n = NR
    printf "frames %d  interval median %.2f ms  p99 %.2f ms  max %.2f ms  over 33 ms: %d  ",
      n, iv[int(n * 0.5) + 1], iv[int(n * 0.99) + 1], iv[n], over
    printf "work mean %.2f ms max %.2f ms  overran %d\n", wsum / n, wmax, overran
  }'
# Where the late milliseconds come from: the waits that ended after their due time, and the
# swaps' own time (columns 3-5 of the log: waited, asked, swap).
p99() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "median %.2f p99 %.2f max %.2f", v[int(NR * 0.5) + 1], v[int(NR * 0.99) + 1], v[NR] }'; }
printf '  wait ended late by: %s ms;  swap: %s ms\n' \
  "$(tail -n +61 "$tmp/frames.txt" | awk 'NF >= 5 && $4 > 0 { print $3 - $4 }' | p99)" \
  "$(tail -n +61 "$tmp/frames.txt" | awk 'NF >= 5 { print $5 }' | p99)"
