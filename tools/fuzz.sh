#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, the address and
# undefined-behaviour sanitizers) into their own build folder and runs each
# for SECONDS over its corpus: first every input of fuzz/corpus/NAME, then
# new ones.  Inputs the fuzzer finds go to BUILD_DIR/corpus/NAME, never
# into the source tree; a crash is written to BUILD_DIR/crashes/NAME/ and
# fails the run.
#
# Usage: tools/fuzz.sh [SECONDS] [NAME...]
#   SECONDS  how long each target runs (default 60)
#   NAME     targets to run (default: all, the fuzz/fuzz_NAME.cpp files)
# The build folder is build-fuzz/, or $VEK_FUZZ_BUILD_DIR.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VEK_FUZZ_BUILD_DIR:-build-fuzz}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir
jobs=${VEK_JOBS:-8}

if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,13s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
  exit 0
fi
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2; }
shift || true

names=("$@")
if ((${#names[@]} == 0)); then
  for file in "$root"/fuzz/fuzz_*.cpp; do
    name=${file##*/fuzz_}
    names+=("${name%.cpp}")
  done
fi
for name in "${names[@]}"; do
  [[ -f $root/fuzz/fuzz_$name.cpp ]] || { echo "fuzz: no target '$name' (no fuzz/fuzz_$name.cpp)" >&2; exit 2; }
done

command -v clang++ >/dev/null || { echo "fuzz: clang++ not found; run tools/setup.sh" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -DVEK_FUZZ=ON >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
cmake --build "$build_dir" -j"$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
passed=0 failed=0
for name in "${names[@]}"; do
  work=$build_dir/corpus/$name crashes=$build_dir/crashes/$name
  mkdir -p "$work" "$crashes" "$root/fuzz/corpus/$name"
  log=$build_dir/fuzz_$name.log
  echo "fuzz: $name for ${seconds}s"
  if "$build_dir/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$work" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/fuzz: $name: /" || true
  else
    failed=$((failed + 1))
    echo "fuzz: $name FAILED; the end of $log:" >&2
    tail -n 40 "$log" >&2
    sed -n 's/.*Test unit written to /fuzz: input: /p' "$log" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
