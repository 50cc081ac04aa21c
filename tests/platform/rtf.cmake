# Tests of the rich-text reader, writer and plain-text extraction.
velmora_add_test(tst_rtf SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rtf.cpp LIBS velmora_rtf Qt6::Gui)
target_compile_definitions(tst_rtf PRIVATE VELMORA_RTF_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
