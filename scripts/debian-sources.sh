# Sourced, not run: builds libraries from Debian's sources into a cache folder outside the clone,
# for scripts/setup-web and scripts/setup-fuzz. A library is built again only when its Debian
# version or its recipe number changes.
# The caller sets: cache (the folder), tag (its name in messages), recipe (an associative array
# of package name -> recipe number) and a function build_NAME for each package, then calls
# enable_deb_src once and build_cached NAME for each library.

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO=sudo; fi

# Adds Debian's source lists (bookworm and its security updates) once; apt-get update when new.
enable_deb_src() {
  local src_list=/etc/apt/sources.list.d/skyvolt-deb-src.sources
  [ -f "$src_list" ] && return 0
  $SUDO tee "$src_list" >/dev/null <<'SRC'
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
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update
}

src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

stamp_of() { echo "$cache/stamps/$1_$(src_version "$1" | tr ':~' '__')_r${recipe[$1]}"; }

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
  echo "$tag: no source of $name could be fetched" >&2
  return 1
}

# Builds one library unless its stamp says the same version and recipe are in the cache.
build_cached() {
  local name=$1 stamp; stamp=$(stamp_of "$name")
  if [ -f "$stamp" ]; then return 0; fi
  local log="$cache/src/$name.log" t0=$SECONDS
  # A shell of its own, so that -e holds inside the recipe.
  if ! bash -eo pipefail -c "build_$name" >"$log" 2>&1; then
    echo "$tag: building $name failed; see $log" >&2
    tail -20 "$log" >&2
    return 1
  fi
  rm -f "$cache/stamps/${name}"_*
  cp "$cache/src/$name.version" "$stamp"
  echo "$tag: built $name $(cat "$stamp") in $((SECONDS - t0)) s"
}

# The recipes run in shells of their own: they see these functions and the caller's settings.
export_recipes() {
  export -f src_version stamp_of fetch_source build_cached
  local n
  for n in "${!recipe[@]}"; do export -f "build_$n"; done
  export cache tag "$@"
}
