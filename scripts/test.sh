#!/usr/bin/env bash
# Installs what the build and the tests need, starts a Firebird server on 127.0.0.1
# for the server tests, builds and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages

start_test_server

build_all
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure
