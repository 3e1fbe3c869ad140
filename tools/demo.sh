#!/usr/bin/env bash
# Builds the programs and benchmarks the fast codec group on a sample file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target ravelmark >/dev/null
sample=build/sample.txt
# A sample of real text: the sources of this project, concatenated.
find ravelmark entropy lz -name '*.cpp' -o -name '*.h' | sort | xargs cat > "$sample"
# One timed pass per step keeps the demonstration short; drop -i0 -j0 for real measurements.
build/ravelmark/ravelmark -i0 -j0 "$@" "$sample"
