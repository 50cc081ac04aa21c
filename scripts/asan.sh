#!/usr/bin/env bash
# Builds the tests with AddressSanitizer in a build folder of their own and runs them under it.
#
#   bash scripts/asan.sh                     every test
#   bash scripts/asan.sh tst_commands ...    only these tests (and only what they need is built)
#
# VELMORA_ASAN_BUILD_DIR chooses the folder (default: build-asan beside build), VELMORA_JOBS the
# parallel jobs (default: the machine's cores). A fault stops the test that made it and prints
# both stacks; the run fails then. Leaks are not reported: the database engine and Qt keep
# process-long allocations that would bury the faults.
set -euo pipefail
source "$(dirname "$0")/common.sh"

BUILD_DIR="${VELMORA_ASAN_BUILD_DIR:-$ROOT/build-asan}"
JOBS="${VELMORA_JOBS:-$(nproc)}"

install_packages
# Also for the build, which runs its own tools (the database tool makes the tests' template).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:allocator_may_return_null=1}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velmora-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_ASAN=ON

if [ "$#" -gt 0 ]; then
  # A test is built by the target of its name, with the programs and peers it starts.
  cmake --build "$BUILD_DIR" -j"$JOBS" --target "$@"
  regex="^($(IFS='|'; echo "$*"))\$"
else
  cmake --build "$BUILD_DIR" -j"$JOBS"
  regex="."
fi

cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -R "$regex" --output-on-failure -j"$JOBS"
