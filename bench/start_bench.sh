#!/usr/bin/env bash
# Start-up cost of the command: `addon-app play` of a one-frame script (on
# the first scene, and on the main scene, the catalogue, whose file is the
# largest) and `addon-app --version`, whole process, beside `/bin/true` started the same
# way. Each is run ROUNDS times, interleaved round by round so that a busy
# moment of the machine hits them all alike; prints the median of each in
# milliseconds and as a ratio to /bin/true's median. Several programs may be
# named (a build of before and one of after) to compare them in one run.
#
#   bench/start_bench.sh [APP...]
#     APP: build/default/addon-app; ROUNDS from the environment, 20 by default.
#     The play runs write into a scratch folder of this script's, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${ROUNDS:-20}"
apps=("$@")
[ ${#apps[@]} -gt 0 ] || apps=(build/default/addon-app)
for app in "${apps[@]}"; do
  if [ ! -x "$app" ]; then
    echo "start_bench.sh: no program at $app (build it first, or name it)" >&2
    exit 2
  fi
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/addon-start-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
printf 'frames 1\n' >"$scratch/one-frame.play"

# Microseconds of one run of the command, from bash's own clock; the fork
# and exec are counted for every program alike. A failed run stops the bench.
elapsed_us() {
  local start end
  start=$EPOCHREALTIME
  if ! "$@" >"$scratch/out.txt" 2>&1; then
    cat "$scratch/out.txt" >&2
    echo "start_bench.sh: $* failed (output above)" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

declare -A samples
for ((round = 1; round <= rounds; round++)); do
  samples[true]+=" $(elapsed_us /bin/true)"
  for i in "${!apps[@]}"; do
    app="${apps[$i]}"
    samples[play$i]+=" $(elapsed_us "$app" --data "$scratch/data" --gallery "$scratch/gallery" play "$scratch/one-frame.play")"
    samples[main$i]+=" $(elapsed_us "$app" --data "$scratch/data" --gallery "$scratch/gallery" --scene 2 play "$scratch/one-frame.play")"
    samples[version$i]+=" $(elapsed_us "$app" --version)"
  done
done

# shellcheck disable=SC2086 # the samples are words on purpose
base=$(median ${samples[true]})
report() {
  # shellcheck disable=SC2086
  local m
  m=$(median $2)
  awk -v what="$1" -v m="$m" -v base="$base" \
    'BEGIN { printf "  %-62s median %7.2f ms  %5.1f x /bin/true\n", what, m / 1000, m / base }'
}
echo "start-up, median of $rounds runs each:"
report "/bin/true" "${samples[true]}"
for i in "${!apps[@]}"; do
  report "${apps[$i]} play (one frame)" "${samples[play$i]}"
  report "${apps[$i]} play --scene 2 (one frame)" "${samples[main$i]}"
  report "${apps[$i]} --version" "${samples[version$i]}"
done
