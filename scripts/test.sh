#!/usr/bin/env bash
# Installs what the build and the tests need, starts a Firebird server on 127.0.0.1
# for the server tests, builds and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages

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
  pw=$($SUDO sh -c '. /etc/firebird/3.0/SYSDBA.password 2>/dev/null; printf %s "$ISC_PASSWORD"')
  if [ -n "$pw" ]; then
    export ISC_USER=SYSDBA ISC_PASSWORD="$pw"
    export VELMORA_TEST_FB_SERVER=127.0.0.1
  fi
fi

build_all
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure
