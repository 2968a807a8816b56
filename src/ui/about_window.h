#pragma once
// The "关于" card: a small borderless window centred on the main window with
// the logo, name, version and credit, its own title strip and close button.
// Only that button closes it; each one deletes itself when closed.
#include <QImage>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>

#include "core/program_paths.h"
#include "widgets/settings_controls.h"

class QLabel;

namespace cellora {

inline constexpr int ABOUT_WIDTH = 310;
inline constexpr int ABOUT_HEIGHT = 240;
inline constexpr int ABOUT_HEADER_HEIGHT = 36;
inline constexpr int ABOUT_LOGO_SIZE = 52;
inline constexpr const char* ABOUT_BORDER = "#d9d9d9";
inline constexpr const char* ABOUT_HEADER_BACKGROUND = "#f7f8fa";
inline constexpr const char* ABOUT_CLOSE_HOVER = "#ff4d4f";
inline constexpr const char* ABOUT_CLOSE_CROSS = "#666666";
inline constexpr const char* ABOUT_CREDIT = "Designed by Tavik";

// "v" and the program's version.
QString about_version_text();

// The window's place on the screen: centred on the parent's client area, or
// on the screen when there is no parent to read.
PixelRect about_window_rect(const std::optional<PixelRect>& parent_client, const PixelRect& screen,
                            double factor);

// The close button: its side (the header's height), the cross's centre in
// real pixels, arm length and line width.
struct CloseCross {
    int side = 0;
    double cx = 0.0;
    double cy = 0.0;
    int arm = 0;
    int line_width = 0;
    bool operator==(const CloseCross&) const = default;
};
CloseCross about_close_cross(double factor);

class AboutCloseButton : public QWidget {
    Q_OBJECT

public:
    explicit AboutCloseButton(QWidget* parent);
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void set_hovered(bool hovered);
    bool hovered_ = false;
};

class AboutWindow : public QWidget {
    Q_OBJECT

public:
    // Builds the window and shows it at once. The logo row is left out when
    // `icon_path` is missing or cannot be read.
    explicit AboutWindow(QWidget* parent,
                         const std::filesystem::path& icon_path = resource_path("icon.png"));

    QWidget* header() const { return header_; }
    AboutCloseButton* close_btn() const { return close_btn_; }
    QWidget* content() const { return content_; }
    // Null when there is no logo.
    QLabel* logo() const { return logo_; }
    QLabel* name_label() const { return name_; }
    QLabel* version_label() const { return version_; }

private:
    void request_rounded_corners();
    void place();

    QWidget* outer_border_ = nullptr;
    QWidget* container_ = nullptr;
    QWidget* header_ = nullptr;
    AboutCloseButton* close_btn_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* logo_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
    QImage logo_img_;
};

} // namespace cellora
