# The tray picture.
target_sources(cellora_tray PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tray_image.h
  ${CMAKE_CURRENT_LIST_DIR}/tray_image.cpp)
