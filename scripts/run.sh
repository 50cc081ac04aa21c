#!/usr/bin/env bash
# Installs what the programs need, builds them, creates the default database under the data
# folder when it is missing (printing the first administrator's password once) and starts one of
# the programs on that data folder: Velmora unless another is named.
#   bash scripts/run.sh [velmora|brevalto|importar]
set -euo pipefail
source "$(dirname "$0")/common.sh"

program="${1:-velmora}"
case "$program" in
  velmora | brevalto | importar) ;;
  *)
    echo "Uso: bash scripts/run.sh [velmora|brevalto|importar]" >&2
    exit 2
    ;;
esac

install_packages
build_programs
# The same folder for all three: started from build/bin they would each take that writable
# folder as their data folder instead, without the database.
prepare_data_folder
exec "$BUILD_DIR/bin/$program"
