# The "电池健康" page: its cards, its capacity chart and the report export.
target_sources(cellora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/health_page.h
  ${CMAKE_CURRENT_LIST_DIR}/health_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/health_chart_view.h
  ${CMAKE_CURRENT_LIST_DIR}/health_chart_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/save_dialog.cpp
)
