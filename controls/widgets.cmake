# Display widgets, lookup combo, amount in words, spreadsheet export and mail hand-off.
set(_widgets ${CMAKE_CURRENT_LIST_DIR})

target_sources(velmora_controls PRIVATE
  ${_widgets}/cornerbutton/BitButtonGlyph.cpp ${_widgets}/cornerbutton/BitButtonGlyph.h
  ${_widgets}/cornerbutton/ConerBtn.cpp ${_widgets}/cornerbutton/ConerBtn.h
  ${_widgets}/label3d/Text3D.cpp ${_widgets}/label3d/Text3D.h
  ${_widgets}/label3d/XLabel3D.cpp ${_widgets}/label3d/XLabel3D.h
  ${_widgets}/banner/XBanner.cpp ${_widgets}/banner/XBanner.h
  ${_widgets}/banner/TitlePanel.cpp ${_widgets}/banner/TitlePanel.h
  ${_widgets}/cursor/WaitCursor.h
  ${_widgets}/screenfit/ScreenFit.cpp ${_widgets}/screenfit/ScreenFit.h
  ${_widgets}/trafficlight/StopLightSensor.cpp ${_widgets}/trafficlight/StopLightSensor.h
  ${_widgets}/extenso/VexnoExtenso.cpp ${_widgets}/extenso/VexnoExtenso.h
  ${_widgets}/mapimail/MAPIMail.cpp ${_widgets}/mapimail/MAPIMail.h
  ${_widgets}/excelexport/ExcelExport.cpp ${_widgets}/excelexport/ExcelExport.h
  ${_widgets}/lookupcombo/XLookUp.cpp ${_widgets}/lookupcombo/XLookUp.h
  ${_widgets}/lookupcombo/XDBLookUp.cpp ${_widgets}/lookupcombo/XDBLookUp.h
)

find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_link_libraries(velmora_controls PRIVATE PkgConfig::XLSXWRITER)

# Bitmaps loaded by name (":/STOP_RED", ":/ORDENACAO"); resources/draw_images.py draws them.
set(_widget_images
  ${_widgets}/resources/stop_unknown.png
  ${_widgets}/resources/stop_red.png
  ${_widgets}/resources/stop_yellow.png
  ${_widgets}/resources/stop_green.png
  ${_widgets}/resources/ordenacao.png
)
foreach(_image IN LISTS _widget_images)
  get_filename_component(_name ${_image} NAME_WE)
  string(TOUPPER ${_name} _alias)
  set_source_files_properties(${_image} PROPERTIES QT_RESOURCE_ALIAS ${_alias})
endforeach()
qt_add_resources(velmora_controls "widgets" PREFIX "/" FILES ${_widget_images})

# The look of fields that ignore typing.
target_sources(velmora_controls PRIVATE
  ${_widgets}/readonly/ReadOnlyLook.cpp ${_widgets}/readonly/ReadOnlyLook.h
)
