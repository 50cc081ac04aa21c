velmora_add_test(tst_contract_editrules SOURCES tst_contract_editrules.cpp LIBS velmora_core Qt6::Widgets)
# Several workstations drawing numbers at once: each one a process of its own.
add_executable(velmora_numberpeer numberpeer.cpp)
target_link_libraries(velmora_numberpeer PRIVATE velmora_core)
target_compile_definitions(tst_contract_editrules PRIVATE VELMORA_NUMBERPEER="$<TARGET_FILE:velmora_numberpeer>")
add_dependencies(tst_contract_editrules velmora_numberpeer)
