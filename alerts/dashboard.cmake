# The alert dashboard of the main program.
target_sources(velmora_mainwindow PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlertDashboardWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertDashboardWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertDashboardOpener.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertDashboardOpener.h
)
target_include_directories(velmora_mainwindow PUBLIC ${CMAKE_CURRENT_LIST_DIR})
