#!/usr/bin/env bash
# Builds the tests with AddressSanitizer in a build folder of their own and runs them under it,
# with the Firebird server of the server tests as scripts/test.sh starts it.
#
#   bash scripts/asan.sh                     every test (with the programs; not the benchmarks)
#   bash scripts/asan.sh tst_commands ...    only these tests (and only what they need is built)
#
# VELMORA_ASAN_BUILD_DIR chooses the folder (default: build-asan beside build), VELMORA_JOBS the
# parallel jobs (default: the machine's cores). A fault stops the test that made it and prints
# both stacks; the run fails then. Leaks are not reported: the database engine and Qt keep
# process-long allocations that would bury the faults. The build uses light optimisation and
# line tables only, so it stays a fraction of the size of the normal one.
set -euo pipefail
source "$(dirname "$0")/common.sh"

BUILD_DIR="${VELMORA_ASAN_BUILD_DIR:-$ROOT/build-asan}"
JOBS="${VELMORA_JOBS:-$(nproc)}"

install_packages
start_test_server
# Also for the build, which runs its own tools (the database tool makes the tests' template).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:allocator_may_return_null=1}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velmora-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_ASAN=ON

# Every registered test, and every target of the build folder.
mapfile -t registered < <(cd "$BUILD_DIR" && ctest -N | sed -n 's/^ *Test *#[0-9]*: *//p')
declare -A known=()
while read -r target; do
  known["$target"]=1
done < <(ninja -C "$BUILD_DIR" -t targets | sed -n 's/: phony$//p')

if [ "$#" -gt 0 ]; then
  tests=("$@")
  for test in "${tests[@]}"; do
    if ! printf '%s\n' "${registered[@]}" | grep -qxF -- "$test"; then
      echo "Nenhum teste registrado se chama $test." >&2
      exit 2
    fi
  done
  regex="^($(IFS='|'; echo "$*"))\$"
else
  tests=("${registered[@]}")
  regex="."
fi
# A test is built by the target of its name; a test without one (a check by a script) runs as it is.
targets=()
for test in "${tests[@]}"; do
  [ -n "${known[$test]:-}" ] && targets+=("$test")
done
if [ "$#" -eq 0 ]; then
  # The programs too, so that a session started by hand from this folder runs under it as well.
  targets+=(velmora velmora-db)
  for program in brevalto importar; do
    [ -d "$ROOT/$program" ] && targets+=("$program")
  done
fi
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$BUILD_DIR" -j"$JOBS" --target "${targets[@]}"
fi

cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -R "$regex" --output-on-failure -j"$JOBS"
