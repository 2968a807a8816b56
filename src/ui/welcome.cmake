# The welcome sheet of the very first start.
target_sources(cellora_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/welcome_window.h
  ${CMAKE_CURRENT_LIST_DIR}/welcome_window.cpp
)

# Under X11 the shade asks the server whether a compositing manager runs;
# without one, window opacity has no effect and the shade paints a copy.
if(UNIX AND NOT APPLE)
  find_package(X11 COMPONENTS xcb)
  if(TARGET X11::xcb)
    target_link_libraries(cellora_ui PRIVATE X11::xcb)
    target_compile_definitions(cellora_ui PRIVATE CELLORA_WITH_XCB)
  endif()
endif()
