#!/usr/bin/env bash
# Installs what the programs need, builds them, creates the default database under the data
# folder when it is missing (printing the first administrator's password once) and starts Velmora.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
build_programs

export VELMORA_HOME="${VELMORA_HOME:-$HOME/.local/share/velmora}"
mkdir -p "$VELMORA_HOME/Dados"
if [ ! -f "$VELMORA_HOME/Dados/VELMORA.FDB" ]; then
  echo "Criando a base de dados padrão e o usuário administrador 'admin'."
  "$BUILD_DIR/db/velmora-db" create "$VELMORA_HOME/Dados/VELMORA.FDB" --admin admin
fi
exec "$BUILD_DIR/bin/velmora"
