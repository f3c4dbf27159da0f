#!/usr/bin/env bash
# Checks that every path of the tree that the documents and the code's comments name exists, so that
# a moved or removed file leaves no reader looking for it. Prints each path that names nothing, with
# where it is named, and exits 1; exits 0 when every named path is there.
#
#   tools/check-paths.sh [SOURCE_ROOT]
#
# A path is a word that starts with one of the tree's top folders (or of the layers' folders) (`processing/graph/Graph.h`,
# `tests/layout/`); words with a placeholder or a pattern in them (`tests/<area>/`, `*.cpp`) and
# those below build folders are not paths of the tree. A path names a file or a folder as it stands,
# or a source by its name without extension (`vardun/tavik/components/AComponent`, as exceptions
# name their source). Read: README.md and docs/*.md whole; in sources (C++, CMake, shell) only the
# comments, since code and strings may build paths that are meant to be missing.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The top folders there are, and those of the layers even where one is gone.
tops=$({ find . -mindepth 1 -maxdepth 1 -type d ! -name '.git' ! -name 'build' ! -name 'build-*' -printf '%f\n'
         printf '%s\n' platform vardun com processing gui scripts plugin tools bench fuzz tests resources cmake docs; } |
  sed 's/\./\\./g' | LC_ALL=C sort -u | paste -sd '|')
[ -n "$tops" ] || { echo "no folders under $root"; exit 2; }

# FILE:LINE:TEXT lines of what is read: documents whole, the comments of sources.
texts() {
  for doc in README.md docs/*.md; do
    [ -f "$doc" ] && awk -v f="$doc" '{ print f ":" FNR ":" $0 }' "$doc"
  done
  find . -mindepth 1 \( -name '.git' -o -name 'build' -o -name 'build-*' \) -prune -o -type f \
       -regextype posix-extended -regex '.*\.(h|hh|hpp|hxx|inl|ipp|tpp|inc|c|cc|cpp|cxx)$' -print |
    sed 's|^\./||' | LC_ALL=C sort | xargs -r -d '\n' awk '
        FNR == 1 { inblock = 0 }
        {
          line = $0; out = ""
          while (line != "") {
            if (inblock) {
              e = index(line, "*/")
              if (e == 0) { out = out " " line; line = "" } else { out = out " " substr(line, 1, e - 1); line = substr(line, e + 2); inblock = 0 }
            } else {
              s = index(line, "/*"); c = index(line, "//")
              if (c > 0 && (s == 0 || c < s)) { out = out " " substr(line, c + 2); line = "" }
              else if (s > 0) { line = substr(line, s + 2); inblock = 1 }
              else line = ""
            }
          }
          if (out != "") print FILENAME ":" FNR ":" out
        }'
  find . -mindepth 1 \( -name '.git' -o -name 'build' -o -name 'build-*' \) -prune -o -type f \
       \( -name CMakeLists.txt -o -name '*.cmake' -o -name '*.sh' -o -path './.ci/*' \) -print |
    sed 's|^\./||' | LC_ALL=C sort |
    xargs -r -d '\n' awk '/^[[:space:]]*#/ && !/^#!/ { sub(/^[[:space:]]*#/, ""); print FILENAME ":" FNR ":" $0 }'
}

missing=$(texts | awk -v tops="$tops" '
  {
    colon = index($0, ":"); file = substr($0, 1, colon - 1); rest = substr($0, colon + 1)
    line = substr(rest, 1, index(rest, ":") - 1); text = " " substr(rest, index(rest, ":") + 1)
    re = "(^|[^A-Za-z0-9_./~$-])(" tops ")/[A-Za-z0-9_./+-]*"
    while (match(text, re)) {
      word = substr(text, RSTART, RLENGTH); after = substr(text, RSTART + RLENGTH, 1)
      text = substr(text, RSTART + RLENGTH)
      sub(/^[^A-Za-z0-9_.]/, "", word)
      # A placeholder or a pattern follows: not one path.
      if (after ~ /[<*{$%]/) continue
      sub(/[.,:;]+$/, "", word)
      if (word ~ /\/\.\.?(\/|$)/) continue
      print file ":" line "\t" word
    }
  }' | while IFS=$'\t' read -r where word; do
    [ -e "$word" ] && continue
    case $word in */) continue ;; esac
    found=0
    for ext in .h .cpp .hpp .cc .inl .md .sh .cmake; do [ -e "$word$ext" ] && { found=1; break; }; done
    [ $found -eq 1 ] || echo "$where: names $word, which is not in the tree"
  done)

if [ -n "$missing" ]; then
  echo "$missing"
  exit 1
fi
echo "paths: every path the documents and comments name is in the tree"
