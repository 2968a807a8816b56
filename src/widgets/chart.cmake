# The chart widget and the numbers of its axes.
target_sources(cellora_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chart_axes.h
  ${CMAKE_CURRENT_LIST_DIR}/chart_axes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chart_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/chart_widget.cpp)
