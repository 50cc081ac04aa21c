# Shared by the scripts: installs what is missing and builds. Sourced, not run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VELMORA_BUILD_DIR:-$ROOT/build}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

install_packages() {
  local missing=()
  while read -r pkg; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$ROOT/scripts/packages.txt"
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Instalando: ${missing[*]}"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

configure() {
  # The compiler cache lives outside the clone so a fresh clone still builds fast.
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velmora-ccache}"
  # Paths below the clone are hashed relative to it, so a clone in another folder reuses the cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
  # Debug builds would otherwise hash the build folder's path into every object.
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

# Everything: the programs, the tests and the benchmarks.
build_all() {
  configure
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

# The programs only (and the database tool that creates the first database), so that a first
# start does not wait for the tests and benchmarks.
build_programs() {
  configure
  local targets=(velmora velmora-db)
  for program in brevalto importar; do
    [ -d "$ROOT/$program" ] && targets+=("$program")
  done
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"
}

# Starts a Firebird server on 127.0.0.1 for the server tests and exports its variables.
start_test_server() {
  # The server tests talk to a real Firebird server. There is no service manager here,
  # so start the guardian ourselves when nothing listens on the port.
  if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
    $SUDO su -s /bin/sh firebird -c '/usr/sbin/fbguard -daemon -forever'
    for _ in $(seq 1 50); do
      (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
      sleep 0.2
    done
  fi
  if [ -r /etc/firebird/3.0/SYSDBA.password ] || [ -n "$SUDO" ]; then
    # The package writes the generated SYSDBA password there as ISC_PASSWORD="...".
    local pw
    pw=$($SUDO sh -c '. /etc/firebird/3.0/SYSDBA.password 2>/dev/null; printf %s "$ISC_PASSWORD"')
    if [ -n "$pw" ]; then
      export ISC_USER=SYSDBA ISC_PASSWORD="$pw"
      export VELMORA_TEST_FB_SERVER=127.0.0.1
    fi
  fi
}
