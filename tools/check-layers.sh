#!/usr/bin/env bash
# Checks that every #include between the source folders points down the layers, and that no folders
# include each other in a circle, at any depth of the tree. Prints each offending include and exits 1;
# exits 0 when the tree keeps its layers (docs/ARCHITECTURE.md, "Layers").
#
#   tools/check-layers.sh [--build BUILD_DIR] [SOURCE_ROOT]
#
# The layers, lowest first; a file may include its own layer and those below it:
#   platform < vardun < com < processing < gui < scripts < plugin < tools, bench, fuzz, tests
#
# Includes are resolved as the compiler resolves them, not read as text: a quoted include first
# beside its file, then (quoted or angle) in the include folders, "." and ".." folded. The include
# folders are the build's (BUILD_DIR/compile_commands.json: each compiled file its own, a header all
# of them), else the root and those the CMake files give to target_include_directories, with the
# libraries' folders pkg-config gives for the modules they ask for. An include
# that resolves nowhere (a name through a macro, a file that does not exist) is refused, since what
# it reaches cannot be checked. Every source kind is read (.h .hh .hpp .hxx .inl .ipp .tpp .inc .c
# .cc .cpp .cxx), in the layers' folders and outside them: a file outside the layers (a header under
# resources/, say) has no layer of its own, so an include of it counts as an include of everything it
# includes in turn.
#
# Circles: inside every folder (the root, a top folder, any folder below), its subfolders may include
# each other one way only, also through other subfolders or through the folder's own files (its root
# files): a -> b -> c -> a and a -> X.h -> b -> a are circles. A folder's own files and one subfolder
# of it are one family and exempt: a family may use its detail/ part and the reverse.
set -uo pipefail
build=${CORVANE_BUILD_DIR:-}
if [ "${1:-}" = --build ]; then
  build=$2
  shift 2
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
root=$(cd "$root" && pwd) || exit 2
cd "$root" || exit 2
[ -z "$build" ] && [ -f build/compile_commands.json ] && build=$root/build
[ -n "$build" ] && build=$(cd "$build" && pwd)

layers="platform=0 vardun=1 com=2 processing=3 gui=4 scripts=5 plugin=6 tools=7 bench=7 fuzz=7 tests=7"
sources_re='\.(h|hh|hpp|hxx|inl|ipp|tpp|inc|c|cc|cpp|cxx)$'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every file of the tree (what an include may land on), the build folders and hidden ones left out,
# and the sources among them.
find . -mindepth 1 \( -name '.*' -o -name 'build' -o -name 'build-*' \) -prune -o -type f -print |
  sed 's|^\./||' | LC_ALL=C sort >"$work/files"
grep -E "$sources_re" "$work/files" >"$work/sources"

# Include folders, one line each: "FILE DIR..." for a compiled file, "@all DIR..." for every other one.
# A folder inside the tree is written relative to the root, one outside it absolute.
if [ -n "$build" ] && [ -f "$build/compile_commands.json" ]; then
  src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null)
  [ -n "$src" ] || src=$root
  dirs_from="compile_commands.json of $build"
  awk -v src="$src" '
    function rel(d) {
      sub(/\/+$/, "", d)
      if (d == src) return "."
      if (index(d, src "/") == 1) return substr(d, length(src) + 2)
      return d
    }
    /"file":/ { f = $0; sub(/^[^:]*: *"/, "", f); sub(/".*/, "", f); if (cmd != "") { print rel(f), cmd; cmd = "" } }
    /"command":/ {
      cmd = ""; line = $0
      while (match(line, / -(I|iquote|isystem) ?[^ "]+/)) {
        d = substr(line, RSTART, RLENGTH); sub(/^ -(I|iquote|isystem) ?/, "", d)
        cmd = cmd " " rel(d); line = substr(line, RSTART + RLENGTH)
      }
      if (cmd == "") cmd = " ."
    }' "$build/compile_commands.json" >"$work/dirs"
  awk '{ for (i = 2; i <= NF; i++) if (!($i in seen)) { seen[$i]; all = all " " $i } } END { print "@all" all }' \
    "$work/dirs" >>"$work/dirs"
else
  dirs_from="the CMake files"
  cmake_files=$(find . -mindepth 1 \( -name '.*' -o -name 'build' -o -name 'build-*' \) -prune -o \
                     \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print)
  {
    printf '@all .'
    [ -n "$cmake_files" ] && grep -hE 'include_directories' $cmake_files |
      grep -oE '[$][{]CMAKE_SOURCE_DIR[}](/[^ )]*)?' | sed -E 's|^[$][{]CMAKE_SOURCE_DIR[}]/?||; s|^$|.|' |
      awk '!seen[$0]++ { printf " %s", $0 }'
    # The libraries' folders, as pkg-config gives them to the build.
    modules=$([ -n "$cmake_files" ] && grep -hoE 'pkg_check_modules\([A-Z0-9_]+ [^)]*' $cmake_files |
      sed -E 's/pkg_check_modules\([A-Z0-9_]+//; s/\b(REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL)\b//g')
    for m in $modules; do pkg-config --cflags-only-I "$m" 2>/dev/null; done | tr ' ' '\n' | sed -n 's/^-I//p' |
      awk '!seen[$0]++ { printf " %s", $0 }'
    echo
  } >"$work/dirs"
fi
# The compiler's own folders, for the includes that land outside the tree.
${CXX:-c++} -xc++ -E -v /dev/null 2>&1 >/dev/null |
  awk '/^#include <...> search starts here:/ { on = 1; next } /^End of search list/ { on = 0 } on { print $1 }' \
  >"$work/system"

# One line per include: FILE LINE FORM NAME (FORM q for "...", a for <...>, m for anything else).
xargs -r -d '\n' -a "$work/sources" grep -nHE '^[[:space:]]*#[[:space:]]*include' /dev/null |
  awk '{
    colon = index($0, ":"); file = substr($0, 1, colon - 1); rest = substr($0, colon + 1)
    line = substr(rest, 1, index(rest, ":") - 1); text = substr(rest, index(rest, ":") + 1)
    sub(/^[[:space:]]*#[[:space:]]*include(_next)?[[:space:]]*/, "", text)
    if (match(text, /^"[^"]+"/)) print file, line, "q", substr(text, 2, RLENGTH - 2)
    else if (match(text, /^<[^>]+>/)) print file, line, "a", substr(text, 2, RLENGTH - 2)
    else { sub(/[[:space:]]*(\/\/.*|\/\*.*)?$/, "", text); gsub(/ /, "_", text); print file, line, "m", text }
  }' >"$work/includes"

# Resolution inside the tree: FILE LINE NAME RESOLVED, or FILE LINE NAME ? FORM for what the tree
# does not hold (looked for outside it next).
awk -v filelist="$work/files" -v dirlist="$work/dirs" '
  BEGIN {
    while ((getline f < filelist) > 0) have[f]
    while ((getline l < dirlist) > 0) { k = l; sub(/ .*/, "", k); d = l; sub(/^[^ ]* /, "", d); dirs[k] = d }
  }
  # "a/b/../c/./d" -> "a/c/d"; "" when it leaves the root.
  function fold(p,    n, parts, out, i, depth) {
    n = split(p, parts, "/"); depth = 0
    for (i = 1; i <= n; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == "..") { if (depth == 0) return ""; depth--; continue }
      stack[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
  }
  function dirof(p) { if (p !~ /\//) return "."; sub(/\/[^\/]*$/, "", p); return p }
  {
    file = $1; line = $2; form = $3; name = $4
    if (form == "m") { print file, line, name, "?", form; next }
    found = ""
    if (form == "q" && name !~ /^\//) { c = fold(dirof(file) "/" name); if (c != "" && c in have) found = c }
    if (found == "" && name !~ /^\//) {
      list = (file in dirs) ? dirs[file] : dirs["@all"]
      n = split(list, ds, " ")
      for (i = 1; i <= n && found == ""; i++) {
        if (ds[i] ~ /^\//) continue
        c = fold(ds[i] "/" name); if (c != "" && c in have) found = c
      }
    }
    if (found != "") print file, line, name, found
    else print file, line, name, "?", form
  }' "$work/includes" >"$work/resolved"

# What the tree does not hold must be a file of an include folder outside it or of the compiler's;
# anything else is refused.
declare -A dirs_of=() seen=()
while read -r key list; do dirs_of[$key]=$list; done <"$work/dirs"
system_dirs=$(tr '\n' ' ' <"$work/system")
refused=$(
  awk '$4 == "?"' "$work/resolved" | while read -r file line name _ form; do
    if [ "$form" = m ]; then
      echo "$file:$line: cannot resolve #include ${name//_/ }: only a quoted or an angle-bracket name can be checked"
      continue
    fi
    list=${dirs_of[$file]:-${dirs_of[@all]}}
    key="$name|$list"
    if [ -z "${seen[$key]:-}" ]; then
      seen[$key]=no
      case $name in
      /*) [ -e "$name" ] && seen[$key]=yes ;;
      *)
        for d in $list $system_dirs; do
          case $d in /*) ;; *) d=$root/$d ;; esac
          [ -e "$d/$name" ] && { seen[$key]=yes; break; }
        done
        ;;
      esac
    fi
    [ "${seen[$key]}" = yes ] ||
      echo "$file:$line: cannot resolve #include $name (not in the tree, nor in the include folders of $dirs_from, nor the compiler's)"
  done)

status=0
if [ -n "$refused" ]; then
  echo "$refused"
  status=1
fi

# Upward includes and circles, on the includes that land in the tree. A file outside the layers
# passes on what it includes, so an include of it stands for the includes it leads to.
report=$(awk -v layers="$layers" '
  BEGIN { n = split(layers, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); rank[kv[1]] = kv[2] } }
  function top(p) { sub(/\/.*/, "", p); return p }
  function ranked(p) { return (p ~ /\//) && (top(p) in rank) }
  $4 != "?" { k = ++count[$1]; to[$1, k] = $4; at[$1, k] = $2; said[$1, k] = $3 }
  # Every ranked file the unranked file u leads to, each with the chain that reaches it.
  function through(u, chain,    k, t) {
    if (u in walked) return
    walked[u]
    for (k = 1; k <= count[u]; k++) {
      t = to[u, k]
      if (ranked(t)) { if (!((start, t) in via)) { via[start, t] = chain ", which includes " said[u, k]; reached[start] = reached[start] " " t } }
      else through(t, chain ", which includes " said[u, k])
    }
  }
  function shown(name, path) { return name == path ? name : name " (" path ")" }
  END {
    for (f in count) {
      if (!ranked(f)) continue
      for (k = 1; k <= count[f]; k++) {
        t = to[f, k]; what = f ":" at[f, k] " includes " shown(said[f, k], t)
        if (ranked(t)) edge(f, t, what)
        else {
          start = t; delete walked; through(t, "")
          m = split(reached[t], targets, " ")
          for (i = 1; i <= m; i++) edge(f, targets[i], what via[t, targets[i]])
        }
      }
    }
    for (e in upward) print upward[e]
    for (e in link) print "edge", e, link[e]
  }
  function edge(a, b, what,    pa, pb, na, nb, i, prefix, ka, kb) {
    if (rank[top(b)] > rank[top(a)]) {
      upward[a SUBSEP what] = what ", a layer above " top(a) "/"
    }
    # The folder where the two paths part, and the member of it on each side: a subfolder
    # ("dir/sub/") or a file of its own.
    na = split(a, pa, "/"); nb = split(b, pb, "/"); prefix = ""
    for (i = 1; i < na && i < nb && pa[i] == pb[i]; i++) prefix = prefix pa[i] "/"
    ka = (i < na) ? prefix pa[i] "/" : a
    kb = (i < nb) ? prefix pb[i] "/" : b
    if (ka == kb) return
    # Between top folders, only those of one layer can close a circle the upward list does not show.
    if (prefix == "" && rank[top(a)] != rank[top(b)]) return
    if (!((ka " " kb) in link)) link[ka " " kb] = what
  }
  ' "$work/resolved")

ups=$(grep -v '^edge ' <<<"$report" | sed -E 's/^([^:]+:[0-9]+) includes/\1: includes/' | LC_ALL=C sort)
if [ -n "$ups" ]; then
  echo "$ups"
  status=1
fi

# The members that reach each other, folder by folder; each circle with two subfolders or more is
# printed once, with one include for every step inside it.
circles=$(grep '^edge ' <<<"$report" | LC_ALL=C sort | awk '
  {
    a = $2; b = $3; what = $0; sub(/^edge [^ ]+ [^ ]+ /, "", what)
    edge[a, b] = what; out[a] = out[a] " " b; node[a]; node[b]
  }
  function visit(start, at,    n, i, list) {
    n = split(out[at], list, " ")
    for (i = 1; i <= n; i++)
      if (!((start, list[i]) in reach)) { reach[start, list[i]]; visit(start, list[i]) }
  }
  END {
    count = 0
    for (a in node) names[++count] = a
    for (i = 2; i <= count; i++)
      for (j = i; j > 1 && names[j - 1] > names[j]; j--) { t = names[j]; names[j] = names[j - 1]; names[j - 1] = t }
    for (i = 1; i <= count; i++) visit(names[i], names[i])
    for (i = 1; i <= count; i++) {
      a = names[i]
      if (a in done || !((a, a) in reach)) continue
      folders = ""; classes = ""; nfolders = 0
      delete member
      for (j = 1; j <= count; j++) {
        b = names[j]
        if (b == a || ((a, b) in reach && (b, a) in reach)) {
          done[b]; member[b]
          if (b ~ /\/$/) { folders = folders " " b; nfolders++ } else classes = classes " " b
        }
      }
      if (nfolders < 2) continue
      print "circle:" folders (classes != "" ? "  through" classes : "")
      for (j = 1; j <= count; j++) for (k = 1; k <= count; k++) {
        b = names[j]; c = names[k]
        if ((b, c) in edge && b in member && c in member) print "  " edge[b, c] " (" b " -> " c ")"
      }
    }
  }')
if [ -n "$circles" ]; then
  echo "$circles"
  status=1
fi

[ $status -eq 0 ] && echo "layers: every include resolves and points down, no circle between folders at any depth"
exit $status
