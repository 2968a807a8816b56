#pragma once
// Pictures of the whole X screen for the screenshot folder, as a person sees it.
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/x11_probe.h"

namespace cellora::testing {

// The screen now, or a part of it enlarged, into the screenshot folder.
inline void save_screen(const std::string& display, const std::string& name,
                        std::optional<ScreenRect> part = std::nullopt, int zoom = 1) {
    const auto screen = grab_screen(display);
    ASSERT_TRUE(screen.has_value());
    QImage image(screen->width, screen->height, QImage::Format_RGB32);
    for (int y = 0; y < screen->height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < screen->width; ++x)
            row[x] = 0xff000000u | screen->pixels[static_cast<std::size_t>(y * screen->width + x)];
    }
    if (part) image = image.copy(part->x, part->y, part->width, part->height);
    if (zoom > 1) image = image.scaled(image.size() * zoom);
    std::filesystem::create_directories(CELLORA_SCREENSHOT_DIR);
    const auto path = std::filesystem::path(CELLORA_SCREENSHOT_DIR) / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
}

} // namespace cellora::testing
