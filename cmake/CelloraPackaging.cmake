# The packages CPack makes from this build: the settings every package
# shares, then the Debian package or the Windows installer (CelloraNsis). In a
# Linux build folder `cpack -G DEB` makes cellora_<version>_amd64.deb, in the
# windows-gui build folder `cpack -G NSIS` the installer; scripts/package
# makes both.
set(CPACK_PACKAGE_NAME cellora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${CELLORA_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${CELLORA_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${CELLORA_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "laptop battery monitor with charts, a forecast and a health log")
# Debug information stays in the build; the package ships lean binaries.
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CELLORA_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CELLORA_DEBIAN_DESCRIPTION}\n.${CELLORA_DEBIAN_FEATURES}\n.\n${CELLORA_NOTE}")
  # The libraries come from the binary itself (dpkg-shlibdeps). The texts are
  # Chinese: without a CJK font every one of them would be a row of boxes.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
elseif(WIN32)
  include(CelloraNsis)
endif()

include(CPack)
