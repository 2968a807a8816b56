# One program per data folder: the window's lock and its local channel.
target_sources(cellora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/instance_guard.h
  ${CMAKE_CURRENT_LIST_DIR}/instance_guard.cpp
)
target_link_libraries(cellora_ui PUBLIC Qt6::Network)
