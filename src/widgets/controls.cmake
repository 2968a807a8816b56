# Settings controls, the variables they are bound to, and image resampling.
target_sources(cellora_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/observable.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_controls.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lanczos.h
  ${CMAKE_CURRENT_LIST_DIR}/lanczos.cpp)
