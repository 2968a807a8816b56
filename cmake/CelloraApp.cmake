# How the desktop and the package know the program. The app id names the
# desktop entry, the theme icons and the AppStream file, and the running
# window and the autostart entry carry it too, so the desktop matches a
# window, a notice and a log-on entry to one program and one icon.
set(CELLORA_APP_ID "io.github.cellora.Cellora")
# The project's public home: the homepage of the package and of the AppStream
# file, and the base of the screenshot addresses (the README's pictures).
set(CELLORA_HOMEPAGE "https://github.com/cellora/cellora")
set(CELLORA_SCREENSHOT_BASE "https://raw.githubusercontent.com/cellora/cellora/main/docs")
set(CELLORA_MAINTAINER "Cellora developers <cellora@users.noreply.github.com>")
# No licence has been granted for the code yet, so the metadata says so.
set(CELLORA_LICENSE "LicenseRef-proprietary")
# The date of the release that PROJECT_VERSION names (AppStream and the
# package's changelog carry it).
set(CELLORA_RELEASE_DATE "2026-12-15")
