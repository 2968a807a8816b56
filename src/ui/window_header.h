#pragma once
// The top of the main window: logo and title, the percent and status lines
// side by side, and the forecast line below them.
#include <QLabel>

#include "core/palette.h"
#include <QWidget>

#include <filesystem>
#include <string>

#include "widgets/observable.h"

namespace cellora {

inline constexpr const char* WINDOW_TITLE_TEXT = "Cellora";
inline constexpr const char* WINDOW_BACKGROUND = palette::PAGE;
// The header logo keeps this size in every scale: it is the icon, not text.
inline constexpr int HEADER_LOGO_PIXELS = 28;

// A label that shows the variable's text now and after every write.
class BoundLabel : public QLabel {
public:
    BoundLabel(const Observable<std::string>& variable, QWidget* parent = nullptr);

private:
    Subscription subscription_;
};

struct HeaderTexts {
    Observable<std::string> percent_line;
    Observable<std::string> status_line;
    Observable<std::string> forecast_line;
};

class WindowHeader : public QWidget {
public:
    // `logo` may be null: the title then starts at the left margin.
    WindowHeader(const HeaderTexts& texts, const QImage& logo, QWidget* parent = nullptr);

    QLabel* logo() const { return logo_; }
    QLabel* title() const { return title_; }
    QLabel* percent_label() const { return percent_; }
    QLabel* status_label() const { return status_; }
    QLabel* forecast_label() const { return forecast_; }

private:
    QLabel* logo_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* forecast_ = nullptr;
};

// The window icon as loaded from `path`, or a null image when the file is
// missing or unreadable.
QImage load_window_icon(const std::filesystem::path& path);
// The header's copy of the icon, resampled to the logo size; null for a null
// icon.
QImage header_logo_from_icon(const QImage& icon);

} // namespace cellora
