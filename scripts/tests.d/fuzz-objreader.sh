#!/usr/bin/env bash
# Builds the OBJ/MTL reader's libFuzzer targets (clang, ASan + UBSan) in their own build folder
# and runs each for a bounded time from the committed seed corpus, copied to a scratch folder so
# that the tree stays clean. Any crash, sanitizer report, leak, timeout or out-of-memory fails
# the step; the offending input is kept in the scratch folder's artifacts/ and printed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-fuzz-objreader
seconds=${ZT_FUZZ_SECONDS:-30}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DZETORVIN_OBJREADER_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Both targets fuzz at once (each is one process on one core); their reports follow in order.
fuzz() {
  local target=$1 work="$scratch/$1"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp fuzz/objreader/corpus/obj/* fuzz/objreader/corpus/mtl/* "$work/corpus/"
  "$build/$target" "$work/corpus" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1
}
targets=(fuzz_obj_stream fuzz_mtl)
pids=()
for target in "${targets[@]}"; do
  fuzz "$target" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  work="$scratch/$target"
  echo "== $target for ${seconds}s"
  if ! wait "${pids[$i]}"; then
    status=1
    tail -n 60 "$work/log"
    for artifact in "$work/artifacts"/*; do
      [ -e "$artifact" ] || continue
      echo "finding: $artifact (base64 below)"
      base64 "$artifact"
    done
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' "$work/log" || true
  fi
done
if [ "$status" -ne 0 ]; then
  echo "fuzz-objreader: findings" >&2
  exit 1
fi
echo "fuzz-objreader: clean"
