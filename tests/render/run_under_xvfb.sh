#!/usr/bin/env bash
# Runs a command in a fresh virtual X server (Xvfb) whose screen has the given size, on Mesa's
# software Vulkan driver (lavapipe) with the Khronos validation layer (synchronisation checks
# included) enabled through the loader's own environment. Fails when the command fails, when
# the layer reports any error or warning, or when the layer was not active at all.
#
# Usage: run_under_xvfb.sh WIDTHxHEIGHT WORK_DIR ICD_JSON -- COMMAND [ARGS...]
# WORK_DIR is emptied and receives the layer's report (validation.txt), the X server's log and
# whatever the command writes there (RENDER_TEST_DIR names it for the command).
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

# -displayfd: the server picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
  3>"$work_dir/display" >"$work_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT

for _ in $(seq 200); do
  [[ -s $work_dir/display ]] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work_dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(head -n 1 "$work_dir/display")
if [[ -z $display ]]; then
  echo "Xvfb did not report its display" >&2
  exit 1
fi

report=$work_dir/validation.txt
cat >"$work_dir/vk_layer_settings.txt" <<SETTINGS
khronos_validation.report_flags = error,warn,perf,info
khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG
khronos_validation.log_filename = $report
khronos_validation.enables = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT
SETTINGS

export DISPLAY=":$display"
export VK_ICD_FILENAMES=$icd
export VK_DRIVER_FILES=$icd
export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation
export VK_LAYER_SETTINGS_PATH=$work_dir
export RENDER_TEST_DIR=$work_dir

set +e
"$@"
status=$?
set -e

# Every message starts a line with its id and "(SEVERITY / TYPE)"; INFO lines are not faults.
if [[ -f $report ]] && grep -Eq '^[^ ].*\((ERROR|WARN)' "$report"; then
  echo "Validation messages:"
  grep -E -A3 '^[^ ].*\((ERROR|WARN)' "$report"
  exit 1
fi
if ! grep -q "Khronos Validation Layer Active" "$report" 2>/dev/null; then
  echo "The validation layer was not active" >&2
  exit 1
fi
exit "$status"
