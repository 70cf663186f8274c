#!/usr/bin/env bash
# What the window costs at rest: each program named opens its window on the
# main screen under a virtual X server (Xvfb), is left alone until the
# catalogue has settled (its banner shown), then for SECONDS more; prints the
# share of one core it used over those seconds (utime + stime from
# /proc/PID/stat), its resident memory (VmRSS) and its threads at the end.
# Two window sizes: 558 x 993 (a laptop screen's height) and 1080 x 1920
# (the canvas itself). Several programs (a build of before and one of after)
# are compared in one run.
#
#   bench/window_idle.sh [APP...]
#     APP: build/default/addon-app; IDLE_SECONDS (10) and SETTLE (20, seconds
#     before measuring) from the environment. Installs xvfb with apt-get when
#     it is missing. Writes only into a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${IDLE_SECONDS:-10}"
settle="${SETTLE:-20}"
apps=("$@")
[ ${#apps[@]} -gt 0 ] || apps=(build/default/addon-app)
for app in "${apps[@]}"; do
  if [ ! -x "$app" ]; then
    echo "window_idle.sh: no program at $app (build it first, or name it)" >&2
    exit 2
  fi
done

if ! command -v Xvfb >/dev/null; then
  echo "window_idle.sh: installing xvfb" >&2
  if [ "$(id -u)" -eq 0 ]; then
    apt-get install -y -qq xvfb >/dev/null
  else
    sudo apt-get install -y -qq xvfb >/dev/null
  fi
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/addon-window-idle.XXXXXX")"
server_pid=""
app_pid=""
# Only what this script started is stopped, by its process id.
stop() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  app_pid=""
  server_pid=""
}
trap 'stop; rm -rf "$scratch"' EXIT

ticks_per_second=$(getconf CLK_TCK)

# CPU ticks (user + system) of the process so far.
cpu_ticks() {
  # The name in field 2 may hold blanks: count from after its closing ')'.
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  set -- $stat
  echo $((${12} + ${13}))
}

status_field() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }

# Starts an X server on a free display of its own choosing, in `display`.
start_server() {
  local screen="$1"
  : >"$scratch/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  server_pid=$!
  display=""
  for _ in $(seq 100); do
    display=$(<"$scratch/display")
    [ -z "$display" ] || break
    sleep 0.05
  done
  if [ -z "$display" ]; then
    echo "window_idle.sh: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  display=":$display"
}

measure() {
  local app="$1" screen="$2" label="$3"
  start_server "$screen"
  rm -rf "$scratch/run"
  mkdir -p "$scratch/run"
  # Straight to the catalogue; the opener records only, so nothing else starts.
  DISPLAY="$display" SDL_VIDEODRIVER=x11 HOME="$scratch/run" \
    "$app" --scene 2 --opener record --data "$scratch/run/data" --gallery "$scratch/run/gallery" \
    >"$scratch/run/out.txt" 2>&1 &
  app_pid=$!
  sleep "$settle"
  if ! kill -0 "$app_pid" 2>/dev/null || grep -q "No window here" "$scratch/run/out.txt"; then
    cat "$scratch/run/out.txt" >&2
    echo "window_idle.sh: $app did not keep a window open (output above)" >&2
    exit 1
  fi
  local before after rss threads
  before=$(cpu_ticks "$app_pid")
  sleep "$seconds"
  after=$(cpu_ticks "$app_pid")
  rss=$(status_field "$app_pid" VmRSS)
  threads=$(status_field "$app_pid" Threads)
  awk -v what="$label" -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" -v rss="$rss" \
    -v threads="$threads" \
    'BEGIN { printf "  %-62s %6.1f %% of a core  %6.1f MB  %3d threads\n", what, 100 * t / hz / s, rss / 1024, threads }'
  stop
}

echo "the window at rest on the main screen, ${seconds} s after ${settle} s to settle:"
for app in "${apps[@]}"; do
  # The window takes 92 % of the screen's height: these screens give 558 x 993 and 1080 x 1920.
  measure "$app" 1280x1080x24 "$app, 558 x 993"
  measure "$app" 1280x2100x24 "$app, 1080 x 1920"
done
