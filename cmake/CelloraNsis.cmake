# The Windows installer: CPack's NSIS generator, 64-bit, from the same build
# (cpack -G NSIS in the windows-gui build folder; scripts/package makes it).
# Included by CelloraPackaging after the settings every package shares.
#
# It installs the program tree under Program Files\Cellora, puts a Start-menu
# shortcut with the program's icon, and registers an uninstaller in Apps and
# Features. The uninstaller removes the program, its shortcut, the autostart
# value that the settings page may have written and the tray icon file, and
# leaves the user's log and settings in %LOCALAPPDATA%\Cellora: an installed
# copy cannot write beside itself and keeps them there.
set(CPACK_PACKAGE_NAME "Cellora")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Cellora")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Cellora")
set(CPACK_PACKAGE_FILE_NAME "cellora-${PROJECT_VERSION}-win64")
# The Start-menu shortcut: bin\cellora.exe, shown as "Cellora".
set(CPACK_PACKAGE_EXECUTABLES "cellora" "Cellora")

set(CPACK_NSIS_PACKAGE_NAME "Cellora")
set(CPACK_NSIS_DISPLAY_NAME "Cellora")
# A 64-bit installer, which sees the 64-bit Program Files and registry; the
# 32-bit default would land under Program Files (x86).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\cellora.exe")
set(CPACK_NSIS_MUI_ICON "${CMAKE_BINARY_DIR}/src/cellora.ico")
set(CPACK_NSIS_MUI_UNIICON "${CMAKE_BINARY_DIR}/src/cellora.ico")
# Installing over an older copy removes that one first, also when silent.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# What the program leaves outside its folder besides the user's data: the
# autostart value (the same key and name that the settings page writes) and
# the tray icon file in the temporary folder. CPack writes this text into its
# own CMake script, so quotes and backslashes are escaped once more.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  DeleteRegValue HKCU \"Software\\Microsoft\\Windows\\CurrentVersion\\Run\" \"Cellora\"
  Delete \"$TEMP\\cellora_tray.ico\"
]=])
