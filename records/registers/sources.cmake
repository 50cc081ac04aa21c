# The register window and the reference registers declared on it.
set(_reg ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_reg}/RegisterDeclaration.h
  ${_reg}/RegisterEngine.cpp ${_reg}/RegisterEngine.h
  ${_reg}/CadastroPadrao.cpp ${_reg}/CadastroPadrao.h
  ${_reg}/ReferenceRegisters.cpp ${_reg}/ReferenceRegisters.h
  ${_reg}/BusinessUnits.cpp ${_reg}/BusinessUnits.h
  ${_reg}/IndicatorVariations.cpp ${_reg}/IndicatorVariations.h
)
target_include_directories(velmora_records PUBLIC ${_reg})
