velmora_add_test(tst_update_rules SOURCES update/tst_update_rules.cpp LIBS velmora_core)

# The update against a real FTP server (Debian's python3-pyftpdlib, hence the system's Python).
find_program(VELMORA_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
velmora_add_test(tst_program_update SOURCES update/tst_program_update.cpp LIBS velmora_core PkgConfig::LIBZIP)
target_compile_definitions(tst_program_update PRIVATE
  VELMORA_PYTHON="${VELMORA_SYSTEM_PYTHON}"
  VELMORA_FTP_SERVER="${CMAKE_CURRENT_SOURCE_DIR}/update/ftp_server.py"
  VELMORA_SIGN_RELEASE="${CMAKE_SOURCE_DIR}/scripts/sign-release.sh")
