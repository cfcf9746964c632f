# shellcheck shell=bash
# Sourced by the setup scripts that build libraries from Debian 12's source packages.
# Expects $cache (a folder of the caller's; sources unpack into $cache/src) and $SUDO.

# Adds the deb-src entry for bookworm once; returns 0 when it was added (apt-get update is due).
add_deb_src_entry() {
  local list=/etc/apt/sources.list.d/skyvolt-deb-src.sources
  [ -f "$list" ] && return 1
  $SUDO tee "$list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
}

# The Debian packages of the list that are not installed yet, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

# Unpacks the Debian source of a package into a fresh folder and prints its path. The newest
# revision first; a mirror may lack it (security updates), then the one before it.
fetch_source() {
  local name=$1 dir="$cache/src/$1" v
  for v in $(apt-cache showsrc "$name" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -rV); do
    rm -rf "$dir" && mkdir -p "$dir"
    if (cd "$dir" && apt-get source --download-only -qq "$name=$v" >/dev/null 2>&1); then
      (cd "$dir" && dpkg-source -x ./*.dsc src >/dev/null 2>&1)
      echo "$v" >"$cache/src/$name.version"
      echo "$dir/src"
      return 0
    fi
  done
  echo "$(basename "$0"): no source of $name could be fetched" >&2
  return 1
}

# Building once into the cache: the caller declares `recipe` (package -> recipe number; bump it
# when the way a package is built changes) and a function build_NAME for each package.
stamp_of() { echo "$cache/stamps/$1_$(src_version "$1" | tr ':~' '__')_r${recipe[$1]}"; }

# Builds one package unless its stamp says the same version and recipe are in the cache.
build_cached() {
  local name=$1 stamp; stamp=$(stamp_of "$name")
  if [ -f "$stamp" ]; then return 0; fi
  local log="$cache/src/$name.log" t0=$SECONDS
  # A shell of its own, so that -e holds inside the recipe.
  if ! bash -eo pipefail -c "build_$name" >"$log" 2>&1; then
    echo "$(basename "$0"): building $name failed; see $log" >&2
    tail -20 "$log" >&2
    return 1
  fi
  rm -f "$cache/stamps/${name}"_*
  cp "$cache/src/$name.version" "$stamp"
  echo "$(basename "$0"): built $name $(cat "$stamp") in $((SECONDS - t0)) s"
}
