#!/usr/bin/env bash
# A failing random-touch run is reproduced by its seed: two runs with one seed log the same input,
# scenes, sounds and bridge actions, frame for frame.
#   monkey_repeat_test.sh HOSPITAL WORK EVENTS SEED
set -uo pipefail
hospital=$1 work=$2 events=$3 seed=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
for run in 1 2; do
    "$hospital" --headless --monkey "$events" --seed "$seed" --draw-captured-only --log "run$run.jsonl" \
        2> "run$run.txt" || { cat "run$run.txt"; echo "FAIL: run $run"; exit 1; }
    grep -E '"type":"(input|lifecycle|scene|sound|bridge)"' "run$run.jsonl" > "run$run.events"
done
tail -n 2 run1.txt
if ! diff -u run1.events run2.events > runs.diff; then
    head -n 30 runs.diff
    echo "FAIL: the same seed played two different runs"
    exit 1
fi
echo "PASS: $(wc -l < run1.events) entries agree"
