#!/usr/bin/env bash
# Checks the sources against the project's habits: the C++ files' layout with
# clang-format (.clang-format), likely faults in them with clang-tidy
# (.clang-tidy), and the JavaScript with eslint (web/eslint.config.mjs).
#
#   scripts/lint.sh [BASE]            layout of every tracked C++ file; clang-tidy
#                                     on the files changed since BASE
#   scripts/lint.sh --changed BASE    both on the files changed since BASE only
#   scripts/lint.sh --all             layout and clang-tidy on every file; what
#                                     CI runs (CI=true and no arguments)
#
# eslint checks all of the JavaScript every time (it takes a second or two).
#
# "Changed since BASE" is the working tree against that commit, uncommitted and
# untracked files included. Without BASE: the merge base with the upstream
# branch (or origin's default branch) when there are local commits, else
# HEAD~1; when HEAD has no parent (a first commit, a shallow clone) every file
# counts as changed.
#
# clang-tidy reads the compile commands of build/default (ADDON_LINT_BUILD
# names another build folder); fuzz/ sources come from build/fuzz when it has
# been configured, the browser build's own sources (src/page,
# src/host/services/web) from build/web when it has been, as Emscripten's
# compiler sees them. A unit clang-tidy found clean is not checked again while
# it, every header it includes (as its build's dependency file lists them),
# its compile command and .clang-tidy stay the same: build/lint-cache keeps
# those, so a whole-tree check after a small change takes seconds. Installs
# clang-format-14, clang-tidy-14 and eslint (web/, npm ci) when missing.
# Exit status: 0 clean, 1 findings, 2 a usage or setup error.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/lint.sh [--changed BASE | BASE | --all]" >&2; exit 2; }

format_scope=all
base=""
whole=0
if [ "$#" = 0 ] && [ "${CI:-}" = true ]; then set -- --all; fi
case "$#" in
  0) ;;
  1) if [ "$1" = --all ]; then whole=1; elif [[ "$1" == -* ]]; then usage; else base="$1"; fi ;;
  2) [ "$1" = --changed ] || usage; format_scope=changed; base="$2" ;;
  *) usage ;;
esac

build="${ADDON_LINT_BUILD:-build/default}"
fuzz_build=build/fuzz
web_build=build/web
jobs="$(nproc)"

packages=(clang-format-14 clang-tidy-14)
./scripts/install-packages.sh "${packages[@]}"

# "1 file", "2 files".
count_of() { if [ "$1" = 1 ]; then echo "1 $2"; else echo "$1 $2s"; fi; }

is_cxx() { [[ "$1" =~ \.(cpp|cc|h|hpp)$ ]]; }

in_git=0
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then in_git=1; fi

# Every C++ file of the project, one a line.
all_files() {
  if [ "$in_git" = 1 ]; then
    git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp'
  else
    find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) | sort
  fi
}

# The merge base with the upstream branch (or origin's default branch) when
# local commits lie beyond it; else HEAD~1, so that the last commit is checked;
# nothing when HEAD has no parent (a first commit, a shallow clone).
default_base() {
  local upstream head merge
  head="$(git rev-parse HEAD)"
  upstream="$(git rev-parse --abbrev-ref --symbolic-full-name '@{upstream}' 2>/dev/null)" ||
    upstream="$(git rev-parse -q --verify origin/HEAD 2>/dev/null)" || upstream=""
  if [ -n "$upstream" ] && merge="$(git merge-base HEAD "$upstream" 2>/dev/null)" && [ "$merge" != "$head" ]; then
    echo "$merge"
  elif git rev-parse -q --verify 'HEAD~1^{commit}' >/dev/null; then
    echo HEAD~1
  else
    return 1
  fi
}

# The C++ files changed since $base (all of them when there is no base).
changed_files() {
  if [ "$in_git" = 0 ] || [ -z "$base" ]; then
    all_files
    return
  fi
  { git diff --name-only --diff-filter=d "$base" -- && git ls-files --others --exclude-standard; } | sort -u
}

if [ "$in_git" = 1 ] && [ "$whole" = 0 ]; then
  if [ -z "$base" ]; then
    base="$(default_base)" || base=""
  elif ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "lint: $base is not a commit" >&2
    exit 2
  fi
fi
if [ -n "$base" ]; then since="since $base"
elif [ "$whole" = 1 ]; then since="(all of them: --all)"
else since="(all of them: there is no base commit)"; fi

existing_cxx() {
  local f
  while IFS= read -r f; do
    if is_cxx "$f" && [ -f "$f" ]; then echo "$f"; fi
  done
}
mapfile -t changed < <(changed_files | existing_cxx)
if [ "$format_scope" = all ]; then
  mapfile -t to_format < <(all_files | existing_cxx)
else
  to_format=("${changed[@]}")
fi

status=0
work="$(mktemp -d "${TMPDIR:-/tmp}/addon-lint.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# --- layout
if [ "${#to_format[@]}" -gt 0 ]; then
  # One report a file, named after it, so parallel runs do not interleave.
  printf '%s\0' "${to_format[@]}" | xargs -0 -P "$jobs" -n 16 sh -c '
    for f; do
      clang-format-14 --dry-run -Werror "$f" 2>"$0/$(printf %s "$f" | tr / %).fmt" || true
    done' "$work"
  unformatted=()
  for f in "${to_format[@]}"; do
    report="$work/$(printf %s "$f" | tr / %).fmt"
    if [ -s "$report" ]; then
      places="$(grep -c -- ': error: code should be clang-formatted' "$report" || true)"
      if [ "$places" = 0 ]; then cat "$report"; fi  # clang-format itself failed
      echo "lint: $f is not laid out as .clang-format says ($(count_of "$places" place))"
      unformatted+=("$f")
    fi
  done
  if [ "${#unformatted[@]}" -gt 0 ]; then
    echo "lint: ${#unformatted[@]} of $(count_of "${#to_format[@]}" file) to lay out with clang-format-14 -i FILE" \
      "(to see what changes: clang-format-14 FILE | diff FILE -)"
    status=1
  else
    echo "lint: $(count_of "${#to_format[@]}" file) laid out as .clang-format says"
  fi
fi

# --- the JavaScript: the page's script, the service worker, the browser
# test's modules. eslint comes from web/package-lock.json, installed as
# scripts/setup.sh web installs it.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  ./scripts/install-packages.sh nodejs npm
fi
if [ ! -x web/node_modules/.bin/eslint ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  echo "lint: installing eslint (web/, npm ci)"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
js_files=(src/page/page.js web/sw.js web/*.mjs)
if web/node_modules/.bin/eslint --config web/eslint.config.mjs --max-warnings 0 "${js_files[@]}"; then
  echo "lint: eslint found nothing in $(count_of "${#js_files[@]}" "JavaScript file")"
else
  echo "lint: eslint found problems in the JavaScript (web/eslint.config.mjs says which checks)"
  status=1
fi

# --- clang-tidy
db="$build/compile_commands.json"
if [ ! -f "$db" ]; then
  echo "lint: $db is missing: configure and build $build first (scripts/setup.sh default)" >&2
  exit 2
fi

# Sources a compile database holds, as paths relative to the project.
db_sources() {
  python3 - "$1" "$PWD" <<'EOF'
import json, os, sys
db, root = sys.argv[1], os.path.realpath(sys.argv[2])
for entry in json.load(open(db)):
    path = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
    if path.startswith(root + os.sep):
        print(os.path.relpath(path, root))
EOF
}
mapfile -t main_sources < <(db_sources "$db")
# The whole tree takes in fuzz/ too, whose compile commands only the fuzz
# build (clang) has: configuring it is enough, a few seconds.
if [ "$whole" = 1 ] && [ ! -f "$fuzz_build/compile_commands.json" ]; then
  ./scripts/install-packages.sh clang-14 libclang-rt-14-dev
  echo "lint: configuring $fuzz_build for the compile commands of fuzz/"
  cmake --preset fuzz >"$work/fuzz-configure.log" 2>&1 || { cat "$work/fuzz-configure.log"; exit 2; }
fi
# And the browser build's own sources, which only its compile commands reach.
if [ "$whole" = 1 ] && [ ! -f "$web_build/compile_commands.json" ]; then
  ./scripts/install-packages.sh emscripten nlohmann-json3-dev fonts-dejavu-core
  echo "lint: configuring $web_build for the compile commands of the browser build's sources"
  cmake --preset web >"$work/web-configure.log" 2>&1 || { cat "$work/web-configure.log"; exit 2; }
fi
fuzz_sources=()
if [ -f "$fuzz_build/compile_commands.json" ]; then
  mapfile -t fuzz_sources < <(db_sources "$fuzz_build/compile_commands.json")
fi
contains() { local x="$1"; shift; local y; for y; do [ "$x" = "$y" ] && return 0; done; return 1; }
web_sources=()
web_tidy_args=""
if [ -f "$web_build/compile_commands.json" ]; then
  while IFS= read -r f; do
    if ! contains "$f" "${main_sources[@]}"; then web_sources+=("$f"); fi
  done < <(db_sources "$web_build/compile_commands.json")
  # What em++ adds to each command (the target, the sysroot, its defines), for
  # clang-tidy, which runs clang itself; the -mllvm options are the code
  # generator's.
  if [ "${#web_sources[@]}" -gt 0 ]; then
    skip=0
    for a in $(em++ --cflags); do
      if [ "$skip" = 1 ]; then skip=0; continue; fi
      if [ "$a" = -mllvm ]; then skip=1; continue; fi
      web_tidy_args+="${web_tidy_args:+ }$a"
    done
  fi
fi

# A changed header is checked through one translation unit that includes it:
# its own .cpp, else the first the build's dependency files name, else (before
# the first build) the first source that includes it, directly or not.
unit_for_header() {
  local header="$1" stem="${1%.*}" ext pattern depfile source
  for ext in cpp cc; do
    if contains "$stem.$ext" "${main_sources[@]}"; then echo "$stem.$ext"; return; fi
  done
  pattern="$(printf '%s' "/$header" | sed 's/[.[\*^$]/\\&/g')"
  depfile="$(find "$build" -name '*.o.d' -print0 2>/dev/null |
    xargs -0 -r grep -lE -- "(^| )[^ ]*$pattern( |\$)" 2>/dev/null | head -n 1 || true)"
  if [ -n "$depfile" ]; then
    # The first source file a dependency file names is the one it was made for.
    source="$(tr -s '\\[:space:]' '[\n*]' <"$depfile" | grep -m 1 -E '\.(cpp|cc)$' || true)"
    source="$(realpath --relative-to=. "$source")"
    if contains "$source" "${main_sources[@]}"; then echo "$source"; return; fi
  fi
  # Sources name headers from below src/ or tests/ ("host/host.h",
  # "support/temp_dir.h"); follow the headers that include it until a source does.
  local queue=("$header") seen=" $header " h includer
  while [ "${#queue[@]}" -gt 0 ]; do
    h="${queue[0]}"
    queue=("${queue[@]:1}")
    pattern="$(printf '%s' "#include \"${h#*/}\"" | sed 's/[.[\*^$]/\\&/g')"
    while IFS= read -r includer; do
      if contains "$includer" "${main_sources[@]}"; then echo "$includer"; return; fi
      if [[ "$includer" =~ \.(h|hpp)$ ]] && [[ "$seen" != *" $includer "* ]]; then
        seen+="$includer "
        queue+=("$includer")
      fi
    done < <(grep -rlE --include='*.cpp' --include='*.cc' --include='*.h' --include='*.hpp' \
      -- "^[[:space:]]*$pattern" src tests bench 2>/dev/null | sort)
  done
}

# The cache key of each unit ("build folder<TAB>source" lines in), as
# "folder\0source\0key\0": a hash of clang-tidy's version, .clang-tidy, the
# line filter, the unit's compile command and the contents of every file its
# dependency file names (the source among them). "-" when there is no
# dependency file newer than the source to say what it includes: checked
# every time then.
cache=build/lint-cache
unit_keys() {
  python3 -c '
import hashlib, json, os, re, shlex, sys
line_filter, tidy_version = sys.argv[1], sys.argv[2]
settings = open(".clang-tidy", "rb").read()
commands, digests = {}, {}
def entry(build, source):
    if build not in commands:
        commands[build] = {}
        for e in json.load(open(os.path.join(build, "compile_commands.json"))):
            path = os.path.realpath(os.path.join(e.get("directory", ""), e["file"]))
            commands[build][path] = e
    return commands[build].get(os.path.realpath(source))
def digest(path):
    if path not in digests:
        with open(path, "rb") as f:
            digests[path] = hashlib.sha256(f.read()).hexdigest()
    return digests[path]
def key(build, source):
    e = entry(build, source)
    if e is None:
        return "-"
    command = e.get("command") or " ".join(e.get("arguments", []))
    words = shlex.split(command)
    if "-o" not in words[:-1]:
        return "-"
    depfile = os.path.join(e.get("directory", ""), words[words.index("-o") + 1] + ".d")
    if not os.path.isfile(depfile) or os.path.getmtime(depfile) < os.path.getmtime(source):
        return "-"
    deps = open(depfile).read().replace("\\\n", " ").split()[1:]
    h = hashlib.sha256()
    for part in (tidy_version.encode(), settings, line_filter.encode(), e.get("directory", "").encode(), command.encode()):
        h.update(hashlib.sha256(part).digest())
    try:
        for dep in deps:
            path = os.path.join(e.get("directory", ""), dep)
            h.update((dep + "\0" + digest(path) + "\0").encode())
    except OSError:
        return "-"
    return h.hexdigest()
for line in sys.stdin:
    build, source = line.rstrip("\n").split("\t")
    sys.stdout.write(build + "\0" + source + "\0" + key(build, source) + "\0")
' "$1" "$(clang-tidy-14 --version) $web_tidy_args"
}

units=()   # "build folder<TAB>source"
filter=()  # the changed files, as clang-tidy's line filter
skipped=()
if [ -z "$base" ]; then
  # Everything counts as changed: every unit, every finding.
  for f in "${main_sources[@]}"; do units+=("$build	$f"); done
  for f in "${fuzz_sources[@]}"; do
    if [[ "$f" == fuzz/* ]]; then units+=("$fuzz_build	$f"); fi
  done
  for f in "${web_sources[@]}"; do units+=("$web_build	$f"); done
  for f in "${changed[@]}"; do
    case "$f" in
      *.cpp|*.cc) if ! contains "$f" "${main_sources[@]}" "${fuzz_sources[@]}" "${web_sources[@]}"; then skipped+=("$f"); fi ;;
    esac
  done
else
  for f in "${changed[@]}"; do
    case "$f" in
      *.cpp|*.cc)
        if contains "$f" "${main_sources[@]}"; then units+=("$build	$f")
        elif contains "$f" "${fuzz_sources[@]}"; then units+=("$fuzz_build	$f")
        elif contains "$f" "${web_sources[@]}"; then units+=("$web_build	$f")
        else skipped+=("$f"); continue
        fi ;;
      *)
        unit="$(unit_for_header "$f")"
        if [ -n "$unit" ]; then units+=("$build	$unit"); else skipped+=("$f"); continue; fi ;;
    esac
    # clang-tidy matches a filter's name against the end of a file's path.
    filter+=("{\"name\":\"/$f\"}")
  done
fi
for f in "${skipped[@]}"; do
  echo "lint: no compile command reaches $f; clang-tidy skipped it"
done

if [ "${#units[@]}" -eq 0 ]; then
  echo "lint: clang-tidy has no changed file to check $since"
else
  # Findings are reported only in the changed files, not in the headers the
  # checked units also include; with no base, everywhere.
  line_filter=""
  if [ "${#filter[@]}" -gt 0 ]; then line_filter="[$(IFS=,; echo "${filter[*]}")]"; fi
  mkdir -p "$cache"
  export WEB_BUILD="$web_build" WEB_TIDY_ARGS="$web_tidy_args"
  printf '%s\n' "${units[@]}" | sort -u | unit_keys "$line_filter" | xargs -0 -r -P "$jobs" -n 3 sh -c '
    work="$0" cache="$1" line_filter="$2" dir="$3" file="$4" key="$5"
    if [ "$key" != - ] && [ -f "$cache/$key" ]; then touch "$cache/$key"; exit 0; fi
    out="$work/$(printf %s "$file" | tr / %).tidy"
    if [ -n "$line_filter" ]; then set -- --line-filter="$line_filter"; else set --; fi
    if [ "$dir" = "$WEB_BUILD" ]; then
      for a in $WEB_TIDY_ARGS; do set -- "$@" --extra-arg-before="$a"; done
    fi
    if clang-tidy-14 --quiet -p "$dir" --warnings-as-errors="*" "$@" \
      --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-error "$file" >"$out" 2>&1; then
      if [ "$key" != - ]; then : >"$cache/$key"; fi
    else
      echo "$file" >>"$work/failed-units"
    fi' "$work" "$cache" "$line_filter"
  # Results not used for a month are dropped.
  find "$cache" -type f -mtime +30 -delete 2>/dev/null || true
  # A header's finding comes once from every checked unit that includes it.
  shopt -s nullglob
  reports=("$work"/*.tidy)
  shopt -u nullglob
  cat /dev/null "${reports[@]}" |
    grep -vE "^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?generated\.$" |
    awk 'BEGIN { keep = 1 } /^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\]$/ { keep = !seen[$0]++ } keep' \
      >"$work/tidy.txt" || true
  findings="$(grep -cE ': (warning|error): .*\[[[:alnum:].,-]+\]$' "$work/tidy.txt" || true)"
  count="$(printf '%s\n' "${units[@]}" | sort -u | wc -l)"
  if [ "$findings" -gt 0 ] || [ -s "$work/failed-units" ]; then
    cat "$work/tidy.txt"
    echo "lint: clang-tidy found $(count_of "$findings" problem) in the files changed $since" \
      "($(count_of "$count" unit) checked)"
    status=1
  else
    echo "lint: clang-tidy found nothing in the files changed $since ($(count_of "$count" unit) checked)"
  fi
fi
exit "$status"
