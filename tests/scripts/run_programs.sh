#!/usr/bin/env bash
# Starts each program through scripts/run.sh as the README tells a user to, all three on one fresh
# data folder, and checks which executable run.sh handed its process to.
#
#   bash tests/scripts/run_programs.sh SOURCE_ROOT BUILD_DIR
#
# run.sh runs whole, its install and build steps too, but the commands behind those steps are
# stand-ins that only write down what they were asked: the programs are the ones BUILD_DIR holds,
# already built, and nothing is installed.
set -euo pipefail
ROOT="$(cd "$1" && pwd -P)"
BUILD="$(cd "$2" && pwd -P)"
work="$(mktemp -d)"
pid=""
exe=""
cleanup() {
  if [ -n "$pid" ]; then stop_program; fi
  rm -rf "$work"
}
trap cleanup EXIT

home="$work/home"
mkdir "$work/stand-ins"
# Every package counts as installed; cmake writes down its arguments.
cat >"$work/stand-ins/dpkg-query" <<'STANDIN'
#!/bin/sh
printf 'install ok installed'
STANDIN
cat >"$work/stand-ins/cmake" <<STANDIN
#!/bin/sh
echo "\$*" >>"$work/cmake.log"
STANDIN
chmod +x "$work/stand-ins/dpkg-query" "$work/stand-ins/cmake"
export VELMORA_HOME="$home" VELMORA_BUILD_DIR="$BUILD" QT_QPA_PLATFORM=offscreen

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# run.sh ends with exec, so the process it runs in becomes the program. Waits for that hand-over
# (the first start also creates the database) and sets exe to the executable, or to nothing when
# run.sh ended first.
wait_for_program() {
  local deadline=$((SECONDS + 180))
  exe=""
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    exe="$(readlink "/proc/$pid/exe" 2>/dev/null || true)"
    case "$exe" in
      "$BUILD"/bin/*) return 0 ;;
    esac
    sleep 0.1
  done
  exe=""
}

stop_program() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# expected program, then run.sh's arguments
check() {
  local expected="$1" log="$work/run-$1.log"
  shift
  PATH="$work/stand-ins:$PATH" bash "$ROOT/scripts/run.sh" "$@" >"$log" 2>&1 &
  pid=$!
  wait_for_program
  stop_program
  if [ "$exe" != "$BUILD/bin/$expected" ]; then
    fail "run.sh $* started '${exe:-nothing}' instead of $BUILD/bin/$expected; it printed:"
    cat "$log"
  else
    echo "run.sh $* -> $exe"
  fi
}

check velmora
# The build asked for is the programs', in the build folder named.
grep -qx -- "--build $BUILD -j[0-9]* --target velmora velmora-db brevalto importar" "$work/cmake.log" \
  || fail "run.sh did not ask for the programs' build in $BUILD; cmake was asked: $(cat "$work/cmake.log")"
# The first start made the one database and its administrator; the next ones find them.
grep -q "Administrador admin criado" "$work/run-velmora.log" || fail "the first start created no administrator"
[ -f "$home/Dados/VELMORA.FDB" ] || fail "no database in the data folder"
grep -q '^Caminho00=Dados\\VELMORA.FDB' "$home/Pele.ini" || fail "Pele.ini does not name the database"

check brevalto brevalto
check importar importar
check velmora velmora
for log in brevalto importar; do
  if grep -q "Criando a base de dados" "$work/run-$log.log"; then
    fail "run.sh $log created a second database instead of using the data folder's"
  fi
done

exit "$failed"
