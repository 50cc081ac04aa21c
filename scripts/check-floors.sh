#!/usr/bin/env bash
# Keeps the floors clean: a folder includes only from the floors below it, and the engine and the
# platform build without Qt Widgets. Lists every offending line and fails when there is one.
#
#   bash scripts/check-floors.sh [source root]
#
# Includes are written relative to a library's include folder ("ListingReport.h",
# "startup/LoginWindow.h"), so each one is first looked up beside the including file and
# otherwise matched against the tree's headers by the end of their path.
set -euo pipefail
ROOT="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$ROOT"

# What each folder must not include. Each floor names the floors above it; the programs never
# include one another. alerts/ is built into the main window's library, so the two share a floor.
programs="velmora brevalto importar"
windows="records payments alerts mainwindow"
declare -A forbidden=(
  [platform]="core controls session reports $windows $programs"
  [core]="controls session reports $windows $programs"
  [controls]="session reports $windows $programs"
  [session]="reports $windows $programs"
  [reports]="$windows $programs"
  [records]="payments alerts mainwindow $programs"
  [payments]="alerts mainwindow $programs"
  [alerts]="$programs"
  [mainwindow]="$programs"
  [velmora]="brevalto importar"
  [brevalto]="velmora importar"
  [importar]="velmora brevalto"
)
folders=()
for folder in "${!forbidden[@]}"; do
  [ -d "$folder" ] && folders+=("$folder")
done

failed=0

# Every header of the floors, then every include line of the floors, through one awk pass.
offences="$(
  {
    find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' \) -printf 'H\t%p\n'
    for folder in "${!forbidden[@]}"; do
      printf 'F\t%s\t%s\n' "$folder" "${forbidden[$folder]}"
    done
    grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' \
      '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${folders[@]}" | sed 's/^/I\t/' || true
  } | awk -F'\t' '
    function floor_of(path) { split(path, parts, "/"); return parts[1] }
    $1 == "H" {
      header[$2] = 1
      # Every ending of the path ("a/b/c.h", "b/c.h", "c.h") names this header.
      n = split($2, parts, "/")
      suffix = parts[n]
      for (i = n; i >= 1; i--) {
        if (i < n) suffix = parts[i] "/" suffix
        owners[suffix] = (suffix in owners) ? owners[suffix] " " floor_of($2) : floor_of($2)
      }
      next
    }
    $1 == "F" { split($3, above, " "); for (k in above) banned[$2 "|" above[k]] = 1; next }
    $1 == "I" {
      line = $2
      for (i = 3; i <= NF; i++) line = line "\t" $i
      file = line; sub(/:.*/, "", file)
      included = line; sub(/^[^"]*"/, "", included); sub(/".*/, "", included)
      from = floor_of(file)
      dir = file; sub(/\/[^\/]*$/, "", dir)
      if ((dir "/" included) in header) targets = from
      else if (included in owners) targets = owners[included]
      else next   # a system, generated or moc file
      split(targets, list, " ")
      for (k in list)
        if ((from "|" list[k]) in banned) { print line "   (" from " -> " list[k] ")"; break }
    }'
)"
if [ -n "$offences" ]; then
  echo "Includes from a lower floor into a higher one:"
  echo "$offences"
  failed=1
fi

# The engine and the platform build without windows: no Widgets, no controls, no session windows.
linked="$(grep -nE 'Widgets|velmora_controls|velmora_session' \
  $(find core platform -name CMakeLists.txt -o -name '*.cmake') || true)"
if [ -n "$linked" ]; then
  echo "core/ and platform/ must not link Qt Widgets, the controls or the session windows:"
  echo "$linked"
  failed=1
fi

if [ "$failed" -eq 0 ]; then
  echo "Floors clean: ${#folders[@]} folders checked."
fi
exit "$failed"
