# The tray picture.
target_sources(cellora_tray PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tray_image.h
  ${CMAKE_CURRENT_LIST_DIR}/tray_image.cpp)
# The notification-area icon, its icon file, and the popup of a right click.
target_sources(cellora_tray PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ico_file.h
  ${CMAKE_CURRENT_LIST_DIR}/ico_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_icon.h
  ${CMAKE_CURRENT_LIST_DIR}/tray_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_popup.h
  ${CMAKE_CURRENT_LIST_DIR}/tray_popup.cpp)
