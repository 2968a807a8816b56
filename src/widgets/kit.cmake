# Scale and fonts, the rounded shape, the tab strip, the slim scrollbar, the
# see-through colour of a window, a window's size within its screen, and
# whether the desktop mixes translucent windows; the one way to fill a
# widget with a colour.
target_sources(cellora_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fill_background.h
  ${CMAKE_CURRENT_LIST_DIR}/fill_background.cpp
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
  ${CMAKE_CURRENT_LIST_DIR}/colour_key.h
  ${CMAKE_CURRENT_LIST_DIR}/colour_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_fit.h
  ${CMAKE_CURRENT_LIST_DIR}/screen_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_composition.h
  ${CMAKE_CURRENT_LIST_DIR}/desktop_composition.cpp
)
