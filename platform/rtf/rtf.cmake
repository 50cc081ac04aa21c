# Rich text stored as RTF: reader, plain-text extraction and writer (Qt Gui's QTextDocument).
set(_rtf ${CMAKE_CURRENT_LIST_DIR})
add_library(velmora_rtf STATIC
  ${_rtf}/RtfParser.cpp ${_rtf}/RtfParser.h
  ${_rtf}/RichText.cpp ${_rtf}/RichText.h
  ${_rtf}/RtfWriter.cpp ${_rtf}/RtfWriter.h
  ${_rtf}/RtfMerge.cpp ${_rtf}/RtfMerge.h
)
target_include_directories(velmora_rtf PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_rtf PUBLIC velmora_platform Qt6::Gui)
