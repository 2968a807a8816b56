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
# Notices: the desktop's notification service over D-Bus on Linux; the tray
# balloon alone elsewhere.
target_sources(cellora_tray PRIVATE ${CMAKE_CURRENT_LIST_DIR}/desktop_notifier.h)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  target_sources(cellora_tray PRIVATE ${CMAKE_CURRENT_LIST_DIR}/desktop_notifier_dbus.cpp)
  target_link_libraries(cellora_tray PRIVATE Qt6::DBus)
else()
  target_sources(cellora_tray PRIVATE ${CMAKE_CURRENT_LIST_DIR}/desktop_notifier_none.cpp)
endif()
