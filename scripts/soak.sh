#!/usr/bin/env bash
# Random-input soak of the game built with AddressSanitizer and UndefinedBehaviorSanitizer, on
# Mesa's software Vulkan driver in a virtual X server with the validation layer on: mouse moves
# and buttons, every bound key (short taps and long holds), resizes down to 1 x 1, minimise and
# restore under a window manager; then Escape. Passes when the game ends with code 0 and
# neither a sanitizer nor the validation layer reported anything. Takes its full duration, so
# CI does not run it.
#
# Usage: scripts/soak.sh [MINUTES]            (default 10)
# Environment: BUILD (default build-sanitize), WINDOW_MANAGER (default openbox when installed;
# "none" for none: then no minimise and restore, and resizes go straight to the window),
# SEED (for $RANDOM, default the time).
# Needs xvfb, xdotool, mesa-vulkan-drivers, vulkan-validationlayers, and for minimise and
# restore a window manager and wmctrl (apt-get install openbox wmctrl).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build-sanitize}

if [[ ${1:-} != --inside ]]; then
  minutes=${1:-10}
  wm=${WINDOW_MANAGER:-}
  if [[ -z $wm ]]; then command -v openbox >/dev/null && wm=openbox || wm=none; fi
  cmake -S . -B "$build" -G Ninja -DDUSKMIRE_SANITIZE=ON >/dev/null
  cmake --build "$build" --target duskmire-client duskmire_sprites duskmire_fonts
  mkdir -p "$build/soak"
  wm_option=()
  [[ $wm != none ]] && wm_option=(--window-manager "$wm")
  exec scripts/run_headless.sh --size 1280x720 --validation "$root/$build/soak/validation.txt" \
    "${wm_option[@]}" -- "$0" --inside "$minutes" "$wm"
fi

# Inside the virtual display.
minutes=$2
wm=$3
out=$root/$build/soak
RANDOM=${SEED:-$(date +%s)}
echo "Soak: $minutes minutes, window manager: $wm, seed ${SEED:-time}" >&2

# Any sanitizer report fails the run. Leaks are checked at exit; what the validation layer and
# D-Bus (through SDL) leave allocated is theirs, not the game's, and is suppressed by library
# name (soak_lsan.supp). The driver and the layer are kept loaded to the end so that the report
# can name them.
cc -shared -fPIC -o "$out/keep_loaded.so" "$root/scripts/soak_keep_loaded.c" -ldl
export LD_PRELOAD=$out/keep_loaded.so
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/soak_lsan.supp:print_suppressions=1

(cd "$build/run" && exec ./duskmire-client) >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
unset LD_PRELOAD

window=""
for _ in $(seq 600); do
  window=$(xdotool search --name '^Duskmire$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $window ]]; then
  echo "The game's window did not appear" >&2
  cat "$out/stderr.txt" >&2
  exit 1
fi

keys=(w a s d space 1 2 9 0 q minus)
pause() { sleep "$(printf '0.%03d' $((RANDOM % 1000 * $1 / 1000)))"; }
alive() { kill -0 "$game" 2>/dev/null; }
counts=(0 0 0 0 0 0 0)

end=$((SECONDS + minutes * 60))
while ((SECONDS < end)) && alive; do
  roll=$((RANDOM % 100))
  if ((roll < 35)); then
    xdotool mousemove $((RANDOM % 1280)) $((RANDOM % 720))
    counts[0]=$((counts[0] + 1))
  elif ((roll < 50)); then
    button=$((RANDOM % 3 + 1))
    xdotool mousemove $((RANDOM % 1280)) $((RANDOM % 720)) mousedown $button
    pause 400
    xdotool mouseup $button
    counts[1]=$((counts[1] + 1))
  elif ((roll < 78)); then
    # A tap, often shorter than a tick.
    key=${keys[RANDOM % ${#keys[@]}]}
    xdotool keydown "$key"
    pause 60
    xdotool keyup "$key"
    counts[2]=$((counts[2] + 1))
  elif ((roll < 86)); then
    key=${keys[RANDOM % 5]}
    xdotool keydown "$key"
    sleep 1
    xdotool keyup "$key"
    counts[3]=$((counts[3] + 1))
  elif ((roll < 94)); then
    case $((RANDOM % 4)) in
      0) width=1 height=1 ;;
      1) width=$((RANDOM % 64 + 1)) height=$((RANDOM % 64 + 1)) ;;
      *) width=$((RANDOM % 1280 + 1)) height=$((RANDOM % 720 + 1)) ;;
    esac
    [[ $wm != none ]] && wmctrl -i -r "$window" -b remove,fullscreen,maximized_vert,maximized_horz
    xdotool windowsize "$window" "$width" "$height"
    pause 500
    counts[4]=$((counts[4] + 1))
  elif [[ $wm != none ]]; then
    xdotool windowminimize "$window"
    pause 1000
    xdotool windowactivate "$window" 2>/dev/null || xdotool windowmap "$window"
    counts[5]=$((counts[5] + 1))
  else
    counts[6]=$((counts[6] + 1))
  fi
  pause 50
done

echo "Input: ${counts[0]} moves, ${counts[1]} button holds, ${counts[2]} key taps," \
  "${counts[3]} key holds, ${counts[4]} resizes, ${counts[5]} minimise and restore" >&2

status=0
if alive; then
  [[ $wm != none ]] && xdotool windowactivate "$window" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 600); do
    alive || break
    sleep 0.1
  done
  if alive; then
    echo "The game did not end on Escape" >&2
    kill "$game"
    status=1
  fi
fi
code=0
wait "$game" || code=$?
echo "Game exit code: $code" >&2
((code == 0)) || status=1
if grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error:' "$out/stderr.txt"; then
  echo "Sanitizer report (see $out/stderr.txt):" >&2
  grep -E -A20 'AddressSanitizer|LeakSanitizer|runtime error:' "$out/stderr.txt" | head -60 >&2
  status=1
fi
exit "$status"
