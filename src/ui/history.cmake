# The "电池记录" page: the view switch, its icon buttons and the session list.
target_sources(cellora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/history_page.h
  ${CMAKE_CURRENT_LIST_DIR}/history_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/history_refresh.h
  ${CMAKE_CURRENT_LIST_DIR}/history_refresh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icon_button.h
  ${CMAKE_CURRENT_LIST_DIR}/icon_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/range_chooser.h
  ${CMAKE_CURRENT_LIST_DIR}/range_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_list.h
  ${CMAKE_CURRENT_LIST_DIR}/session_list.cpp
)
