#!/usr/bin/env bash
# Checks that the packages carry the notice of everything compiled or linked
# into their programs, as packaging/licences.list lists it:
#   --deb DEB  the copyright file of the Debian package has a paragraph for
#              each line of the list with Files patterns and no other, and
#              every library its programs link is covered by one of them;
#   --zip ZIP  the folder "licences" of the Windows ZIP holds each licence
#              text of the list, byte for byte as its source, and no other,
#              and README.txt names each.
# The installer carries the ZIP's files (WindowsPackageTest.sh).
#
#   tests/install/NoticesTest.sh [--deb DEB] [--zip ZIP]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
list=packaging/licences.list

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The list's lines without comments: FILES NAME SOURCE COVERS.
entries() { grep -v -e '^#' -e '^[[:space:]]*$' "$list"; }

# The Files field of each paragraph of a copyright file, its patterns joined
# by ",".
files_fields() {
  awk 'BEGIN { RS = ""; FS = "\n" }
       {
         files = ""; field = 0
         for (i = 1; i <= NF; i++) {
           if ($i ~ /^Files:/) { files = substr($i, 7); field = 1 }
           else if (field && $i ~ /^[ \t]/) files = files " " $i
           else field = 0
         }
         if (files != "") {
           gsub(/^[ \t]+|[ \t]+$/, "", files)
           gsub(/[ \t]+/, ",", files)
           print files
         }
       }' "$1"
}

check_deb() {
  local deb=$1 tree=$work/deb
  mkdir -p "$tree"
  dpkg -x "$deb" "$tree"
  local copyright=$tree/usr/share/doc/ombrelux/copyright
  [ -f "$copyright" ] || { fail "$deb has no copyright file"; return; }
  files_fields "$copyright" | sort >"$work/deb-files"
  entries | awk '$1 != "-" { print $1 }' | sort >"$work/list-files"
  while read -r files; do
    fail "the copyright of $deb has no paragraph Files: ${files//,/ }"
  done < <(comm -23 "$work/list-files" "$work/deb-files")
  while read -r files; do
    fail "the copyright of $deb has a paragraph Files: ${files//,/ } that licences.list does not list"
  done < <(comm -13 "$work/list-files" "$work/deb-files")

  # Each library a program links, where the system keeps it, matches a
  # pattern of another component than Ombrelux ("*").
  local multiarch program library covered pattern
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  for program in "$tree"/usr/bin/*; do
    for library in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
      covered=0
      while read -r pattern; do
        # shellcheck disable=SC2053
        [[ $pattern == /* && /usr/lib/$multiarch/$library == $pattern ]] && covered=1
      done < <(tr ',' '\n' <"$work/list-files")
      [ "$covered" -eq 1 ] || fail "${program##*/} links $library, which no paragraph of the copyright covers"
    done
  done
}

check_zip() {
  local zip=$1 tree=$work/zip name source covers
  mkdir -p "$tree"
  (cd "$tree" && unzip -q "$zip")
  local folder
  folder=$(find "$tree" -mindepth 1 -maxdepth 1 -type d)
  : >"$work/zip-names"
  while read -r _ name source covers; do
    [ "$name" = - ] && continue
    echo "$name" >>"$work/zip-names"
    [[ $source == /* ]] || source=$root/$source
    if [ ! -f "$folder/licences/$name" ]; then
      fail "the ZIP has no licences/$name ($covers)"
    elif ! cmp -s "$source" "$folder/licences/$name"; then
      fail "licences/$name in the ZIP is not $source"
    fi
    grep -qF "$name: $covers" "$folder/README.txt" || fail "README.txt does not name licences/$name"
  done < <(entries)
  while read -r name; do
    fail "the ZIP has licences/$name, which licences.list does not list"
  done < <(ls "$folder/licences" | sort | comm -23 - <(sort "$work/zip-names"))
}

[ $# -gt 0 ] || { echo "usage: $0 [--deb DEB] [--zip ZIP]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
  --deb) check_deb "$(realpath "$2")" ;;
  --zip) check_zip "$(realpath "$2")" ;;
  *) echo "usage: $0 [--deb DEB] [--zip ZIP]" >&2; exit 2 ;;
  esac
  shift 2
done

[ "$failed" -eq 0 ] && echo "notices complete"
exit "$failed"
