#!/usr/bin/env bash
# Fetches Debian's lua5.1 source package through this machine's package
# sources and unpacks it into DEST with dpkg-source, which applies
# Debian's own patches.  Does nothing when DEST already holds it.
#
# When apt knows no source package yet, source entries (deb-src) are
# derived from the configured binary ones, and the indexes are updated;
# both need root.
#
# Usage: tools/fetch_lua_source.sh DEST
set -euo pipefail

if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,10s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
  exit 0
fi
if [[ ${1:-} == -* ]]; then
  echo "fetch_lua_source: unknown option '$1'; usage: tools/fetch_lua_source.sh DEST" >&2
  exit 2
fi

package=lua5.1
dest=${1:?usage: tools/fetch_lua_source.sh DEST}

say() { echo "fetch_lua_source: $*" >&2; }
die() { say "$*"; exit 1; }

if [[ -f $dest/src/lua.h ]]; then
  exit 0
fi

for tool in apt-get apt-cache apt-config dpkg-source; do
  command -v "$tool" >/dev/null || die "$tool not found; run tools/setup.sh first"
done

# Where apt reads its sources: the main list and the parts directory.
eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
source_parts=${source_parts%/}
derived=$source_parts/vek-deb-src

source_known() {
  apt-cache showsrc "$package" 2>/dev/null | grep -q "^Package: $package\$"
}

# The list files apt reads: the main list and *.list / *.sources parts.
one_line_lists() {
  local f
  for f in "$source_list" "$source_parts"/*.list; do
    [[ -f $f ]] && echo "$f"
  done
  return 0
}
deb822_lists() {
  local f
  for f in "$source_parts"/*.sources; do
    [[ -f $f ]] && echo "$f"
  done
  return 0
}

has_deb_src() {
  local f
  while read -r f; do
    grep -qE '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0
  done < <(one_line_lists)
  while read -r f; do
    grep -qiE '^[[:space:]]*Types:.*(^|[[:space:]])deb-src([[:space:]]|$)' "$f" && return 0
  done < <(deb822_lists)
  return 1
}

# Writes deb-src twins of every enabled binary entry into files of our
# own; the originals are left as they are.
enable_deb_src() {
  local f one_line="" deb822=""
  while read -r f; do
    one_line+=$(sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f")$'\n'
  done < <(one_line_lists)
  while read -r f; do
    deb822+=$(awk '
      function flush() {
        if (stanza != "" && binary && enabled) printf "%s%s", (count++ ? "\n" : ""), stanza
        stanza = ""; binary = 0; enabled = 1
      }
      BEGIN { enabled = 1 }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      tolower($1) == "types:" {
        for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
        stanza = stanza "Types: deb-src\n"; next
      }
      tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
      { stanza = stanza $0 "\n" }
      END { flush() }
    ' "$f")$'\n\n'
  done < <(deb822_lists)

  [[ $one_line =~ [^[:space:]] || $deb822 =~ [^[:space:]] ]] ||
    die "no binary package source is configured to derive source entries from"
  if [[ $one_line =~ [^[:space:]] ]]; then
    printf '%s' "$one_line" > "$derived.list"
    say "wrote $derived.list"
  fi
  if [[ $deb822 =~ [^[:space:]] ]]; then
    printf '%s' "$deb822" > "$derived.sources"
    say "wrote $derived.sources"
  fi
}

if ! source_known; then
  if ((EUID != 0)); then
    die "apt knows no source package $package; run tools/setup.sh as root" \
        "(it enables source entries and runs apt-get update)"
  fi
  has_deb_src || enable_deb_src
  apt-get update || say "apt-get update reported errors; trying the source fetch all the same"
  source_known || die "no source package $package is offered by this machine's package sources"
fi

work=$(mktemp -d)
partial=$dest.partial.$$
trap 'rm -rf "$work" "$partial"' EXIT
# Let apt's unprivileged download user write into the download folder.
if ((EUID == 0)) && id _apt >/dev/null 2>&1; then
  chown _apt "$work"
fi

(cd "$work" && apt-get source --download-only "$package") ||
  die "apt-get source $package failed"
dsc=$(find "$work" -maxdepth 1 -name "${package}_*.dsc" | head -n 1)
[[ -n $dsc ]] || die "apt-get source left no .dsc file"

# dpkg-source may warn that it cannot check the .dsc's signature (no Debian
# keyring here); apt has checked every file against the signed index.
mkdir -p "$(dirname "$dest")"
dpkg-source -x "$dsc" "$partial" >&2 || die "dpkg-source -x $dsc failed"
[[ -f $partial/src/lua.h ]] || die "the unpacked source has no src/lua.h"

# Move into place in one step, so DEST is either absent or complete.
if ! mv -T "$partial" "$dest" 2>/dev/null; then
  [[ -f $dest/src/lua.h ]] || die "could not move the source into $dest"
fi
say "unpacked $(basename "$dsc" .dsc) into $dest"
