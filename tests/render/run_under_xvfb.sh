#!/usr/bin/env bash
# Runs a command in a fresh virtual X server (Xvfb) whose screen has the given size, on Mesa's
# software Vulkan driver (lavapipe) with the Khronos validation layer (synchronisation checks
# included) enabled through the loader's own environment. Fails when the command fails, when
# the layer reports any error or warning, or when the layer was not active at all
# (scripts/run_headless.sh does the work).
#
# Usage: run_under_xvfb.sh WIDTHxHEIGHT WORK_DIR ICD_JSON -- COMMAND [ARGS...]
# WORK_DIR is emptied and receives the layer's report (validation.txt) and whatever the command
# writes there (RENDER_TEST_DIR names it for the command).
set -euo pipefail

if (($# < 5)) || [[ $4 != -- ]]; then
  echo "usage: $0 WIDTHxHEIGHT WORK_DIR ICD_JSON -- COMMAND [ARGS...]" >&2
  exit 2
fi
size=$1
work_dir=$2
icd=$3
shift 4

rm -rf "$work_dir"
mkdir -p "$work_dir"
export RENDER_TEST_DIR=$work_dir
exec "$(dirname "$0")/../../scripts/run_headless.sh" --size "$size" --icd "$icd" \
  --validation "$work_dir/validation.txt" -- "$@"
