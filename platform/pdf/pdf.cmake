# PDF files written through libharu, GUI-free: reports, statements, alert lists and framed grids.
set(_pdf ${CMAKE_CURRENT_LIST_DIR})
find_library(HPDF_LIBRARY NAMES hpdf REQUIRED)
find_package(ZLIB REQUIRED)
add_library(velmora_pdf STATIC ${_pdf}/PdfDocument.cpp ${_pdf}/PdfDocument.h)
target_include_directories(velmora_pdf PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_pdf PUBLIC Qt6::Core PRIVATE ${HPDF_LIBRARY} ZLIB::ZLIB)
