#!/bin/sh
# Prints the instruction total and the label of each dump that a bench program asked callgrind
# for (frame_cost --callgrind, frame_floor --callgrind), in the order they were made; with
# --median, frame_cost's dumps grouped by row ("<row>, frame <n>"): each row's median frame.
# Usage: callgrind_rows.sh [FOLDER] [--median]: the dumps callgrind.out.<pid>.<n> of the newest
# run in FOLDER (default .).
folder=${1:-.}
pid=$(ls -t "$folder"/callgrind.out.* 2>/dev/null | head -n1 | sed 's/.*callgrind\.out\.\([0-9]*\).*/\1/')
[ -n "$pid" ] || { echo "no callgrind.out.* in $folder" >&2; exit 1; }
ls "$folder"/callgrind.out."$pid".* | sort -t. -k4 -n | while read -r dump; do
    label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    [ -n "$label" ] || continue
    printf '%s\t%s\n' "$(sed -n 's/^summary: //p' "$dump")" "$label"
done | if [ "$2" = --median ]; then
    awk -F'\t' '{ row = $2; sub(/, frame [0-9]+$/, "", row)
                  if (!(row in n)) order[++rows] = row
                  v[row, ++n[row]] = $1 }
         END { for (r = 1; r <= rows; ++r) { row = order[r]; m = n[row]
                 for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j)
                   if (v[row, j] < v[row, i]) { t = v[row, i]; v[row, i] = v[row, j]; v[row, j] = t }
                 med = m % 2 ? v[row, (m + 1) / 2] : (v[row, m / 2] + v[row, m / 2 + 1]) / 2
                 printf "%.0f\t%s (median of %d frames)\n", med, row, m } }'
else
    cat
fi
