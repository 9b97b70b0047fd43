#!/usr/bin/env bash
# Runs the game, the benchmark or any command on a machine without a display or GPU: in a
# virtual X server (Xvfb) on Mesa's software Vulkan driver (lavapipe), the environment the
# tests use.
#
# Usage: scripts/run_headless.sh [options] [-- COMMAND [ARGS...]]
#   --size WxH          screen size (default 1280x720); the game's window fills it
#   --validation FILE   turn on the Khronos validation layer (synchronisation checks too) and
#                       write its report to FILE; the script fails when the report holds an
#                       error or a warning
#   --window-manager WM start a window manager (e.g. openbox) on the server first
#   --icd FILE          the Vulkan driver's manifest (default: Mesa's lavapipe)
#   --build DIR         the build folder whose run folder holds the programs (default: build)
# Without a command it starts the game in DIR/run. A command runs in the current folder with
# DISPLAY set; start the programs from DIR/run, where sprites/ and fonts/ are.
#
# Examples:
#   scripts/run_headless.sh                                       # the game
#   scripts/run_headless.sh -- sh -c 'cd build/run && ./benchmark'
#   scripts/run_headless.sh -- xdotool ...                        # drive it from a second shell
set -euo pipefail

size=1280x720
icd=""
validation_report=""
window_manager=""
build_dir=build
while (($#)); do
  case $1 in
    --size) size=$2; shift 2 ;;
    --validation) validation_report=$(realpath -m "$2"); shift 2 ;;
    --window-manager) window_manager=$2; shift 2 ;;
    --icd) icd=$2; shift 2 ;;
    --build) build_dir=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option: $1 (see the usage at the top of $0)" >&2; exit 2 ;;
  esac
done

[[ -n $icd ]] || icd=$(ls /usr/share/vulkan/icd.d/lvp_icd*.json 2>/dev/null | head -n 1 || true)
if [[ -z $icd ]] || ! command -v Xvfb >/dev/null; then
  echo "Needs Xvfb and Mesa's lavapipe: apt-get install xvfb mesa-vulkan-drivers" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server picks a free display number and writes it once it accepts clients.
# The software driver sends every frame to the server as one image of width x height x 4 bytes.
# The server grows a client's request buffer to that size and shrinks it again after each one;
# with glibc's default thresholds every growth is a fresh mmap whose pages all fault in, which
# costs the first client that draws (usually the one program we run) about 7 ms per 800 x 600
# frame. Keeping such buffers on the heap makes the server as fast for it as for later clients.
MALLOC_MMAP_THRESHOLD_=33554432 MALLOC_TRIM_THRESHOLD_=67108864 \
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
if [[ ! -s $work/display ]]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
export VK_ICD_FILENAMES=$icd
export VK_DRIVER_FILES=$icd

if [[ -n $window_manager ]]; then
  "$window_manager" >"$work/window-manager.log" 2>&1 &
  pids+=($!)
  sleep 1
fi

if [[ -n $validation_report ]]; then
  rm -f "$validation_report"
  cat >"$work/vk_layer_settings.txt" <<SETTINGS
khronos_validation.report_flags = error,warn,perf,info
khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG
khronos_validation.log_filename = $validation_report
khronos_validation.enables = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT
SETTINGS
  export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation
  export VK_LAYER_SETTINGS_PATH=$work
fi

echo "Virtual display $DISPLAY ($size)" >&2
status=0
if (($#)); then
  "$@" || status=$?
else
  (cd "$build_dir/run" && ./duskmire-client) || status=$?
fi

if [[ -n $validation_report ]]; then
  # Every message starts a line with its id and "(SEVERITY / TYPE)"; INFO lines are no faults.
  if [[ -f $validation_report ]] && grep -Eq '^[^ ].*\((ERROR|WARN)' "$validation_report"; then
    echo "Validation messages:" >&2
    grep -E -A3 '^[^ ].*\((ERROR|WARN)' "$validation_report" >&2
    echo "(all of them in $validation_report)" >&2
    status=1
  elif ! grep -q "Khronos Validation Layer Active" "$validation_report" 2>/dev/null; then
    echo "The validation layer was not active" >&2
    status=1
  fi
fi
exit "$status"
