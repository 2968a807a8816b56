#include "ui/welcome_window.h"

#include "core/palette.h"

#include "widgets/fill_background.h"

#include "widgets/colour_key.h"
#include "widgets/desktop_composition.h"
#include "widgets/rounded_shape.h"
#include "widgets/ui_scale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace cellora {

namespace {

const QColor TRANSPARENT_KEY(0x00, 0x00, 0x01);
const QColor BG_COLOR(palette::PAGE);
const QColor HEADING_TEXT(0x33, 0x33, 0x33);
const QColor LINE_TEXT(0x55, 0x55, 0x55);
const QColor BUTTON_TEXT(0xff, 0xff, 0xff);
const QColor BUTTON_FACE(palette::ACCENT);
const QColor BUTTON_HOVER(0x00, 0x56, 0xb3);

QLabel* make_text(QWidget* parent, const char* text, int size, FontWeight weight,
                  const QColor& colour) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(FontConfig::font(size, weight));
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The sheet's drawing surface: the key colour everywhere, the rounded face
// over it, so that only the corners outside the face are cut out.
class SheetCanvas : public QWidget {
public:
    explicit SheetCanvas(QWidget* parent) : QWidget(parent) {
        fill_background(this, TRANSPARENT_KEY);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_rounded_rect(painter, 0, 0, width(), height(), s(WELCOME_RADIUS), BG_COLOR);
    }
};

// A label that acts as the button: hover colours, hand cursor, left click.
class WelcomeButton : public QLabel {
public:
    WelcomeButton(QWidget* parent, std::function<void()> on_click)
        : QLabel(QString::fromUtf8(WELCOME_BUTTON), parent), on_click_(std::move(on_click)) {
        setObjectName(QStringLiteral("btn"));
        setFont(FontConfig::font(FontConfig::SIZE_L, FontWeight::Bold));
        setAlignment(Qt::AlignCenter);
        // WORKAROUND(Qt's QFrame): polishing a QFrame (a QLabel is one) sets
        // its contents margins anew from its frame rect, and takes an empty
        // contents rect for "no frame rect" and the margins for zero. A new
        // label is 100 x 30 until laid out, so from a scale of 1.5 on (10 +
        // 10 design pixels above and below fill those 30) the padding was
        // lost and the text cut. Polished first, and sized to its padded
        // text, the label keeps its padding.
        ensurePolished();
        setContentsMargins(s(20), s(10), s(20), s(10));
        resize(sizeHint());
        setCursor(Qt::PointingHandCursor);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, BUTTON_TEXT);
        setPalette(palette);
        fill_background(this, BUTTON_FACE);
    }

protected:
    void enterEvent(QEnterEvent*) override { fill_background(this, BUTTON_HOVER); }
    void leaveEvent(QEvent*) override { fill_background(this, BUTTON_FACE); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && on_click_) on_click_();
    }

private:
    std::function<void()> on_click_;
};

} // namespace

// The shade over the main window's client area: black at an opacity, or an
// opaque copy of the main window with black at that strength painted over.
class WelcomeDimmer : public QWidget {
public:
    WelcomeDimmer(QWidget* root, bool paints_copy)
        : QWidget(root, Qt::Tool | Qt::FramelessWindowHint), root_(root),
          paints_copy_(paints_copy) {
        setObjectName(QStringLiteral("dimmer"));
        fill_background(this, Qt::black);
        set_level(0.0);
    }

    // 0 leaves the main window as it is; 0.3 is the shade at rest.
    void set_level(double level) {
        if (!paints_copy_) {
            setWindowOpacity(level);
            return;
        }
        level_ = level;
        update();
    }

    void take_copy() {
        if (!paints_copy_ || !root_) return;
        copy_ = root_->grab();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!paints_copy_) return; // the black background is all there is
        QPainter painter(this);
        painter.drawPixmap(0, 0, copy_);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(level_)));
    }

private:
    QPointer<QWidget> root_;
    bool paints_copy_;
    double level_ = 0.0;
    QPixmap copy_;
};

WelcomeGeometry welcome_geometry(const QRect& client, double rel_y) {
    const int w = client.width();
    const int h = client.height();
    const int sheet_height = static_cast<int>(h * 0.5);
    const int offset = static_cast<int>(h * rel_y);
    return {QRect(client.x(), client.y(), w, h),
            QRect(client.x(), client.y() + offset, w, sheet_height)};
}

double next_rel_y(double rel_y, double target) {
    if (rel_y <= target) return rel_y;
    return std::max(rel_y - WELCOME_STEP, target);
}

WelcomeWindow::WelcomeWindow(QWidget* root, std::function<void()> on_go_settings,
                             Scheduler scheduler, DimmerPainting painting)
    : QObject(root), root_(root), on_go_settings_(std::move(on_go_settings)),
      scheduler_(std::move(scheduler)) {
    if (!scheduler_) {
        scheduler_ = [this](int delay_ms, std::function<void()> run) {
            QTimer::singleShot(delay_ms, this, std::move(run));
        };
    }

    paints_copy_ = painting == DimmerPainting::DarkenedCopy ||
                   (painting == DimmerPainting::Auto && !desktop_composes_windows(root));
    dimmer_ = new WelcomeDimmer(root, paints_copy_);

    top_ = new QWidget(root, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    top_->setObjectName(QStringLiteral("top"));
    fill_background(top_, TRANSPARENT_KEY);
    apply_colour_key(top_, TRANSPARENT_KEY);

    canvas_ = new SheetCanvas(top_);
    auto* fill = new QVBoxLayout(top_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(canvas_);

    // The spacings between the texts are plain pixels, not design sizes:
    // 20 under the heading plus 5 above the first line, 5 + 5 between the
    // lines, 5 + 30 above the button and 30 under it.
    content_frame_ = new QWidget(canvas_);
    fill_background(content_frame_, BG_COLOR);
    auto* column = new QVBoxLayout(content_frame_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(make_text(content_frame_, WELCOME_HEADING, FontConfig::SIZE_TITLE,
                                FontWeight::Bold, HEADING_TEXT));
    column->addSpacing(20 + 5);
    column->addWidget(make_text(content_frame_, WELCOME_LINE_1, FontConfig::SIZE_L,
                                FontWeight::Normal, LINE_TEXT));
    column->addSpacing(5 + 5);
    column->addWidget(make_text(content_frame_, WELCOME_LINE_2, FontConfig::SIZE_L,
                                FontWeight::Normal, LINE_TEXT));
    column->addSpacing(5 + 30);
    btn_ = new WelcomeButton(content_frame_, [this] { go_settings(); });
    column->addWidget(btn_, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    content_frame_->adjustSize();

    canvas_->installEventFilter(this);
    dimmer_->installEventFilter(this);
    top_->installEventFilter(this);
    if (root) root->installEventFilter(this);

    // Both windows show with the main window, never before or without it: a
    // hidden start greets when the window first comes out of the tray.
    if (!root || root->isVisible()) show_windows();
    schedule(WELCOME_START_DELAY_MS, &WelcomeWindow::start_animate);
}

void WelcomeWindow::show_windows() {
    if (closed_) return;
    update_geometry();
    if (dimmer_) {
        dimmer_->take_copy();
        dimmer_->show();
    }
    if (top_) top_->show();
    update_geometry(); // a window manager may place a window anew when it maps it
}

void WelcomeWindow::hide_windows() {
    if (dimmer_) dimmer_->hide();
    if (top_) top_->hide();
}

WelcomeWindow::~WelcomeWindow() {
    delete top_;
    delete dimmer_;
}

void WelcomeWindow::schedule(int delay_ms, void (WelcomeWindow::*step)()) {
    scheduler_(delay_ms, [self = QPointer<WelcomeWindow>(this), step] {
        if (self) (self->*step)();
    });
}

QWidget* WelcomeWindow::dimmer() const {
    return dimmer_;
}

void WelcomeWindow::request_copy() {
    if (!paints_copy_ || copy_requested_) return;
    copy_requested_ = true;
    QTimer::singleShot(0, this, [this] {
        copy_requested_ = false;
        if (dimmer_) dimmer_->take_copy();
    });
}

void WelcomeWindow::update_geometry() {
    if (!root_ || closed_) return;
    const QRect client(root_->mapToGlobal(QPoint(0, 0)), root_->size());
    const WelcomeGeometry geometry = welcome_geometry(client, current_rel_y_);
    if (dimmer_) {
        dimmer_->setGeometry(geometry.dimmer);
        dimmer_->raise();
    }
    if (top_) {
        top_->setGeometry(geometry.sheet);
        top_->raise();
    }
}

void WelcomeWindow::start_animate() {
    if (closed_) return;
    if (dimmer_) dimmer_->set_level(WELCOME_DIM_OPACITY);
    animate();
}

void WelcomeWindow::animate() {
    // Once closed, the remaining frames have nothing to move.
    if (closed_ || current_rel_y_ <= target_rel_y_) return;
    current_rel_y_ = next_rel_y(current_rel_y_, target_rel_y_);
    update_geometry();
    schedule(WELCOME_FRAME_MS, &WelcomeWindow::animate);
}

void WelcomeWindow::on_resize(int width, int height) {
    if (!top_) return;
    content_frame_->adjustSize();
    const QSize size = content_frame_->size();
    content_frame_->move(width / 2 - size.width() / 2, height / 2 - size.height() / 2);
    canvas_->update();
}

void WelcomeWindow::go_settings() {
    if (closed_) return;
    closed_ = true;
    // The press that got here is still being delivered to the button inside
    // the sheet: hide both windows now, delete them once it has returned.
    for (QWidget* window : {static_cast<QWidget*>(dimmer_.data()), top_.data()}) {
        if (!window) continue;
        window->hide();
        window->deleteLater();
    }
    dimmer_ = nullptr;
    top_ = nullptr;
    canvas_ = nullptr;
    content_frame_ = nullptr;
    btn_ = nullptr;
    if (on_go_settings_) on_go_settings_();
}

bool WelcomeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && (watched == dimmer_ || watched == top_)) {
        // Only the button ends the greeting. A close request that reaches
        // the shade or the sheet (a window manager's close key, a task
        // switcher) was meant for the window they cover.
        event->ignore();
        if (root_) root_->close();
        return true;
    }
    if (watched == root_ && event->type() == QEvent::Show) {
        // The show is announced before the window is mapped; once the events
        // queued now have run, the main window stands under its cover.
        QTimer::singleShot(0, this, [this] {
            if (root_ && root_->isVisible()) show_windows();
        });
    } else if (watched == root_ && event->type() == QEvent::Hide) {
        // Hidden to the tray: the greeting waits with the window.
        hide_windows();
    } else if (watched == root_ &&
               (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        update_geometry();
        if (event->type() == QEvent::Resize) request_copy();
    } else if (watched == root_ && event->type() == QEvent::UpdateRequest) {
        // Every repaint inside the main window reaches it as this request.
        request_copy();
    } else if (watched == canvas_ && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        on_resize(size.width(), size.height());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cellora
