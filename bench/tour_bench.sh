#!/usr/bin/env bash
# Wall time of the headless tour (`addon-app tour`: the built-in script and its
# twenty-one 1080 x 1920 screenshots), run N times; prints each run and the
# median. The tour writes into a scratch folder of this script's, removed at
# the end, so nothing of the user's is touched.
#
#   bench/tour_bench.sh [APP] [N] [SETTINGS...]
#     APP: build/default/addon-app, N: 9; SETTINGS go to addon-app
#     (--scenes DIR --assets DIR for a program away from its build folder).
set -euo pipefail
cd "$(dirname "$0")/.."

app="${1:-build/default/addon-app}"
runs="${2:-9}"
shift $(($# < 2 ? $# : 2))
if [ ! -x "$app" ]; then
  echo "tour_bench.sh: no program at $app (build it first, or name it)" >&2
  exit 2
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/addon-tour-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

times=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$scratch/run"
  mkdir -p "$scratch/run"
  start=$(date +%s%N)
  if ! "$app" "$@" tour --data "$scratch/run/data" --gallery "$scratch/run/gallery" >"$scratch/out.txt" 2>&1; then
    cat "$scratch/out.txt" >&2
    echo "tour_bench.sh: the tour failed (output above)" >&2
    exit 1
  fi
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  times+=("$ms")
  echo "run $i: $ms ms"
done

shots=$(find "$scratch/run" -name '*.png' -path '*screenshots*' | wc -l)
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
echo "tour: median $median ms over $runs runs ($shots screenshots a run)"
