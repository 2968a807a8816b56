# The settings page, the About window and the message boxes they ask with.
target_sources(cellora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings_page.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_window.h
  ${CMAKE_CURRENT_LIST_DIR}/about_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.h
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
)
