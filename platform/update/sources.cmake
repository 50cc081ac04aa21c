# Program update: FTP transfer, release signature, version texts and archive unpacking.
# libzip rather than a minizip-based library: those export minizip's zipOpen3 & co., which then
# shadow the system libminizip that libxlsxwriter calls.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
target_sources(velmora_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProgramVersion.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramVersion.h
  ${CMAKE_CURRENT_LIST_DIR}/FtpClient.cpp ${CMAKE_CURRENT_LIST_DIR}/FtpClient.h
  ${CMAKE_CURRENT_LIST_DIR}/ReleaseSignature.cpp ${CMAKE_CURRENT_LIST_DIR}/ReleaseSignature.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateArchive.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateArchive.h
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ProgramVersion.cpp PROPERTIES
  COMPILE_DEFINITIONS VELMORA_VERSION="${PROJECT_VERSION}")
target_link_libraries(velmora_platform PUBLIC CURL::libcurl)
target_link_libraries(velmora_platform PRIVATE PkgConfig::LIBZIP)
