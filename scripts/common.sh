# Shared by the scripts: installs what is missing and builds. Sourced, not run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VELMORA_BUILD_DIR:-$ROOT/build}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

install_packages() {
  local missing=() pkg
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
  # CI builds everything once, mostly from a cold cache, and keeps only the test results: light
  # optimisation without debug information nearly halves its compile time and shrinks every test
  # program's link. Always given, so that a folder once configured for CI builds normally again.
  local flags="-O2 -g -DNDEBUG"
  if [ "${CI:-}" = true ]; then flags="-Og -DNDEBUG"; fi
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags"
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
  # Local: run.sh keeps the program it starts in a variable of this name.
  local targets=(velmora velmora-db) program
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
    local attempt
    for attempt in $(seq 1 50); do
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

# The data folder the three programs share when started through run.sh: VELMORA_HOME, else
# ~/.local/share/velmora. Makes the default database when it is missing (printing the first
# administrator's password once) and gives Pele.ini the entry that names it, which the alerts
# program and the importer need before the main program ever ran.
prepare_data_folder() {
  export VELMORA_HOME="${VELMORA_HOME:-$HOME/.local/share/velmora}"
  mkdir -p "$VELMORA_HOME/Dados"
  if [ ! -f "$VELMORA_HOME/Dados/VELMORA.FDB" ]; then
    echo "Criando a base de dados padrão e o usuário administrador 'admin'."
    "$BUILD_DIR/db/velmora-db" create "$VELMORA_HOME/Dados/VELMORA.FDB" --admin admin
  fi
  local ini="$VELMORA_HOME/Pele.ini"
  # A file with a byte-order mark (UTF-16 or UTF-8, as Windows editors save it) is left to the
  # programs, which read and rewrite it in its own encoding; a line added here would corrupt it.
  if [ -f "$ini" ]; then
    case "$(head -c 3 "$ini" | od -An -tx1 | tr -d ' \n')" in
      fffe* | feff* | efbbbf) return 0 ;;
    esac
  fi
  # Section and key names are without case; an entry with a path is the user's and stays.
  if [ -f "$ini" ] && grep -qiE '^[[:space:]]*caminho00[[:space:]]*=[[:space:]]*[^[:space:]]' "$ini"; then
    return 0
  fi
  local entry='Nome00=Base Principal\nCaminho00=Dados\\VELMORA.FDB'
  if [ -f "$ini" ] && grep -qiE '^[[:space:]]*\[base dados\]' "$ini"; then
    local updated="$ini.novo"
    awk -v entry="$entry" '
      tolower($0) ~ /^[ \t]*caminho00[ \t]*=[ \t]*\r?$/ { next }
      { print }
      !done && tolower($0) ~ /^[ \t]*\[base dados\]/ { print entry; done = 1 }
    ' "$ini" >"$updated"
    mv "$updated" "$ini"
  else
    [ -s "$ini" ] && printf '\n' >>"$ini"
    printf '[Base Dados]\n%b\n' "$entry" >>"$ini"
  fi
}
