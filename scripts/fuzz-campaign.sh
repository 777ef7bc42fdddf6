#!/usr/bin/env bash
# The long fuzz campaign, run by hand:
#   scripts/fuzz-campaign.sh [runs]     (1000000 runs per target by default)
# Builds the fuzz targets (scripts/build-fuzz.sh), then runs each target to
# that many runs, QUELBAR_JOBS targets at a time (default: as many as there
# are cores, at most 3). Each starts from the committed seeds and from what
# earlier campaigns and tests found (build-fuzz/tests/fuzz/corpus/<target>,
# where it also keeps what it finds), the state and preset targets also from
# the large blocks the seed maker writes (build-fuzz/tests/fuzz/seeds/
# state-large) and with inputs as large as a state block the reader takes,
# as their tests run them; an input that crashes, fails a check or
# runs longer than 10 s is kept in build-fuzz/tests/fuzz/artifacts/ and fails
# the campaign. Logs go to build-fuzz/campaign/<target>.log; the end prints
# runs, time and coverage per target.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-1000000}"
cores="$(nproc)"
jobs="${QUELBAR_JOBS:-$(( cores < 3 ? cores : 3 ))}"

bash scripts/build-fuzz.sh

fuzz=build-fuzz/tests/fuzz
logs=build-fuzz/campaign
mkdir -p "$logs" "$fuzz/artifacts"

"$fuzz/fuzz_seed_maker" --large "$fuzz/seeds"
max_len="$(sed -n 's/^QUELBAR_FUZZ_STATE_MAX_LEN:STRING=//p' build-fuzz/CMakeCache.txt)"

campaign() {
    local target="$1" seeds="$2"
    local more=()
    if [ "$seeds" = state ]; then
        more=(-max_len="$max_len" "$fuzz/seeds/state-large")
    fi
    mkdir -p "$fuzz/corpus/$target"
    if "$fuzz/$target" -runs="$runs" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$fuzz/artifacts/$target-" \
        "$fuzz/corpus/$target" "tests/fuzz/corpus/$seeds" "${more[@]}" > "$logs/$target.log" 2>&1; then
        echo "$target: passed"
    else
        echo "$target: FAILED (see $logs/$target.log)"
        return 1
    fi
}
export -f campaign
export runs fuzz logs max_len

status=0
printf '%s\n' "engine_parameter_fuzz engine" "state_restore_fuzz state" "preset_load_fuzz state" |
    xargs -P "$jobs" -L 1 bash -c 'campaign "$0" "$1"' || status=1

for target in engine_parameter_fuzz state_restore_fuzz preset_load_fuzz; do
    log="$logs/$target.log"
    done_line="$(grep -E '^Done [0-9]+ runs' "$log" | tail -1 || true)"
    coverage="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)"
    echo "$target: ${done_line:-no summary} (${coverage:-no coverage line})"
done
exit "$status"
