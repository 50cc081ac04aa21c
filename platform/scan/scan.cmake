# Scanners: the device interface of the scanning window and its SANE implementation.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_SANE REQUIRED IMPORTED_TARGET sane-backends)
add_library(velmora_scan STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScanDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/SaneScanner.cpp ${CMAKE_CURRENT_LIST_DIR}/SaneScanner.h
)
target_include_directories(velmora_scan PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velmora_scan PUBLIC Qt6::Gui PRIVATE PkgConfig::VELMORA_SANE)
