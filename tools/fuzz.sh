#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a few
# seconds (FUZZ_SECONDS, default 10; the targets run side by side) from the
# seed corpus that its seed program writes. A crash, a leak, a timeout or a
# sanitizer report fails the run; the input that caused it is kept beside
# the target's log in build-fuzz/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVEL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz
dir=build-fuzz/fuzz
pids=()
names=()
for bin in "$dir"/*_fuzz; do
  name=$(basename "$bin" _fuzz)
  corpus=$dir/corpus/$name
  rm -rf "$corpus"
  mkdir -p "$corpus"
  "$dir/${name}_seeds" "$corpus"
  "$bin" -max_total_time="$secs" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$dir/$name-" \
    "$corpus" >"$dir/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
fail=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $name: ok, $(grep -o '^Done [0-9]* runs' "$dir/$name.log" | grep -o '[0-9]*' || echo '?') runs"
  else
    echo "fuzz $name: FAILED"
    tail -n 60 "$dir/$name.log"
    fail=1
  fi
done
exit $fail
