#!/usr/bin/env bash
# Checks that every #include "..." between the source folders points down the layers, and that no
# folders include each other in a circle. Prints each offending include and exits 1; exits 0 when
# the tree keeps its layers (docs/ARCHITECTURE.md, "Layers").
#
#   tools/check-layers.sh [SOURCE_ROOT]
#
# The layers, lowest first; a file may include its own layer and those below it:
#   platform < vardun < com < processing < gui < scripts < plugin < tools, bench, fuzz, tests
#
# Circles: folders of one layer (two families of processing/, say, or tools/ and tests/) may include
# each other one way only, also through other folders (a -> b -> c -> a is a circle). A folder and
# its own subfolders are one family and exempt: a family may use its detail/ part and the reverse.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

declare -A rank=([platform]=0 [vardun]=1 [com]=2 [processing]=3 [gui]=4 [scripts]=5 [plugin]=6
                 [tools]=7 [bench]=7 [fuzz]=7 [tests]=7)

edges=$(mktemp)
ups=$(mktemp)
trap 'rm -f "$edges" "$ups"' EXIT

# One line per include between folders of one layer: FROM_FOLDER TO_FOLDER FILE:LINE TARGET (top
# folders of the layer, or the folders inside one top folder); upward includes go to $ups.
find platform vardun com processing gui scripts plugin tools bench fuzz tests \
     -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) 2>/dev/null | sort |
  xargs -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' |
  awk -v ranks="$(for k in "${!rank[@]}"; do printf '%s=%s ' "$k" "${rank[$k]}"; done)" -v ups="$ups" '
    BEGIN { n = split(ranks, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); rank[kv[1]] = kv[2] } }
    function dir(path) { sub(/\/[^\/]*$/, "", path); return path }
    {
      colon = index($0, ":"); file = substr($0, 1, colon - 1); rest = substr($0, colon + 1)
      line = substr(rest, 1, index(rest, ":") - 1)
      match(rest, /"[^"]+"/); target = substr(rest, RSTART + 1, RLENGTH - 2)
      from = file; sub(/\/.*/, "", from); to = target; sub(/\/.*/, "", to)
      if (!(to in rank)) next
      if (rank[to] > rank[from])
        print file ":" line ": includes " target ", a layer above " from "/" >> ups
      else if (rank[to] == rank[from]) {
        if (to != from) print from, to, file ":" line, target
        else if (dir(file) != dir(target)) print dir(file), dir(target), file ":" line, target
      }
    }' >"$edges"

status=0
if [ -s "$ups" ]; then
  cat "$ups"
  status=1
fi

# The folders that reach each other through includes (a folder and its ancestors never count as an
# edge). Each circle is printed once, with one include for every edge inside it.
circles=$(awk '
  function inside(x, y) { return index(y "/", x "/") == 1 }
  {
    if (inside($1, $2) || inside($2, $1)) next
    if (!(($1, $2) in edge)) { edge[$1, $2] = $3 " includes " $4; out[$1] = out[$1] " " $2 }
    node[$1]; node[$2]
  }
  function visit(start, at,    n, i, list) {
    n = split(out[at], list, " ")
    for (i = 1; i <= n; i++)
      if (!((start, list[i]) in reach)) { reach[start, list[i]]; visit(start, list[i]) }
  }
  END {
    # The folders in name order, so that the report is the same from run to run.
    count = 0
    for (a in node) { names[++count] = a }
    for (i = 2; i <= count; i++)
      for (j = i; j > 1 && names[j - 1] > names[j]; j--) { t = names[j]; names[j] = names[j - 1]; names[j - 1] = t }
    for (i = 1; i <= count; i++) visit(names[i], names[i])
    for (i = 1; i <= count; i++) {
      a = names[i]
      if (a in done || !((a, a) in reach)) continue
      members = ""
      for (j = 1; j <= count; j++) {
        b = names[j]
        if ((a, b) in reach && (b, a) in reach) { done[b]; members = members " " b "/"; circle[b] = a }
      }
      print "circle:" members
      for (j = 1; j <= count; j++) for (k = 1; k <= count; k++) {
        b = names[j]; c = names[k]
        if ((b, c) in edge && circle[b] == a && circle[c] == a)
          print "  " edge[b, c] " (" b "/ -> " c "/)"
      }
    }
  }' "$edges")
if [ -n "$circles" ]; then
  echo "$circles"
  status=1
fi

[ $status -eq 0 ] && echo "layers: every include points down, no circle between folders"
exit $status
