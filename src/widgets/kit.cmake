# Scale and fonts, the rounded shape, the tab strip and the slim scrollbar.
target_sources(cellora_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui_scale.h
  ${CMAKE_CURRENT_LIST_DIR}/ui_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rounded_shape.h
  ${CMAKE_CURRENT_LIST_DIR}/rounded_shape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animated_notebook.h
  ${CMAKE_CURRENT_LIST_DIR}/animated_notebook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modern_scrollbar.h
  ${CMAKE_CURRENT_LIST_DIR}/modern_scrollbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollable_canvas.h
  ${CMAKE_CURRENT_LIST_DIR}/scrollable_canvas.cpp
)
