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
