# The welcome sheet of the very first start.
target_sources(cellora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/welcome_window.h
  ${CMAKE_CURRENT_LIST_DIR}/welcome_window.cpp
)
