// Every text of the welcome sheet, the settings page, the About card and the
// tray popup stands whole inside its widget, every widget inside its parent,
// and the welcome's button keeps its padding, at the density the run is
// given: 96, 120 or 144 dots per inch, one CTest entry each.
//
// The texts are the ones actually painted: each widget paints into a device
// that records where text goes, in which font, and the font's bounding rect
// of that text at the device's density is compared with the widget's rect.
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings_store.h"
#include "support/autostart_sandbox.h"
#include "support/temp_dir.h"
#include "tray/tray_popup.h"
#include "ui/about_window.h"
#include "ui/settings_page.h"
#include "ui/welcome_window.h"
#include "widgets/scrollable_canvas.h"
#include "widgets/ui_scale.h"

namespace cellora {
namespace {

int test_dpi() {
    bool ok = false;
    const int dpi = qEnvironmentVariableIntValue("CELLORA_TEST_DPI", &ok);
    return ok ? dpi : 96;
}

struct PaintedText {
    QString text;
    QRectF box; // in the widget's coordinates
};

// A paint device that keeps the texts painted on it and nothing else.
class TextProbe : public QPaintDevice {
public:
    TextProbe(QSize size, int dpi) : engine_(*this), size_(size), dpi_(dpi) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<PaintedText> texts;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextProbe& probe) : QPaintEngine(AllFeatures), probe_(probe) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QFontMetricsF metrics(item.font(), &probe_);
            const QRectF box = metrics.boundingRect(item.text()).translated(at);
            probe_.texts.push_back({item.text(), painter()->combinedTransform().mapRect(box)});
        }
        Type type() const override { return User; }

    private:
        TextProbe& probe_;
    };

    mutable Engine engine_;
    QSize size_;
    int dpi_;
};

std::string describe(const QWidget* widget) {
    std::ostringstream out;
    out << widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) out << " '" << widget->objectName().toStdString() << "'";
    const QRect r = widget->geometry();
    out << " " << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
    return out.str();
}

std::string describe(const QRectF& r) {
    std::ostringstream out;
    out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
    return out.str();
}

// Half a pixel of slack: the font's rect is in real numbers, a widget's in
// whole pixels.
bool inside(const QRectF& inner, const QRectF& outer) {
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}

// Every shown widget under `root` (itself included): its painted texts
// inside it, and it inside its parent, except where the parent scrolls it.
void expect_texts_fit(QWidget* root, const std::string& where) {
    QCoreApplication::processEvents();
    std::vector<QWidget*> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>()) widgets.push_back(child);
    int texts = 0;
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root->window()) && widget != root) continue;
        SCOPED_TRACE(where + ": " + describe(widget));
        TextProbe probe(widget->size(), widget->logicalDpiY());
        widget->render(&probe, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRectF room(widget->rect());
        for (const PaintedText& text : probe.texts) {
            ++texts;
            EXPECT_TRUE(inside(text.box, room))
                << "\"" << text.text.toStdString() << "\" " << describe(text.box)
                << " leaves its room " << describe(room);
        }
        QWidget* parent = widget->parentWidget();
        if (widget == root || widget->isWindow() || parent == nullptr) continue;
        if (qobject_cast<ScrollableCanvas*>(parent->parentWidget())) continue; // scrolled
        EXPECT_TRUE(inside(QRectF(widget->geometry()), QRectF(parent->rect())))
            << "outside its parent " << describe(parent);
    }
    EXPECT_GT(texts, 0) << where << ": no text painted";
}

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ui_scale_factor(), test_dpi() / 96.0)
            << "the offscreen screen does not have the density asked for";
    }
};

TEST_F(TextFitTest, WelcomeSheet) {
    QWidget root;
    root.resize(s(620), s(600));
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    WelcomeWindow welcome(
        &root, [] {}, [](int, std::function<void()>) {});
    QCoreApplication::processEvents();
    ASSERT_NE(welcome.top(), nullptr);
    ASSERT_TRUE(welcome.top()->isVisible());
    expect_texts_fit(welcome.top(), "welcome sheet");
    // The button keeps its padding: its face is larger than its text by it.
    const QLabel* button = welcome.btn();
    const QSize text = button->fontMetrics().boundingRect(button->text()).size();
    EXPECT_GE(button->width(), text.width() + 2 * s(20)) << describe(button);
    EXPECT_GE(button->height(), text.height() + 2 * s(10)) << describe(button);
}

TEST_F(TextFitTest, SettingsPage) {
    testing::TempDir dir;
    std::ostringstream said;
    SettingsStore settings(dir / "config.json", said);
    testing::AutostartSandbox autostart{dir.path()};
    const auto store = autostart.store();
    QWidget main_window;
    SettingsPage page(
        SettingsPageContext{settings, *store, dir / "cellora", [] {}, &main_window, {}});
    // Shown in a window of the main window's width at this density.
    page.resize(s(620) - 30, s(480));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Every row shown: the autostart's second row too.
    page.row(SettingsRow::StartupMinimized)->show();
    expect_texts_fit(&page, "settings page");
}

TEST_F(TextFitTest, AboutCard) {
    QWidget main_window;
    main_window.resize(s(620), s(600));
    main_window.show();
    auto* about = new AboutWindow(&main_window, CELLORA_ICON_FILE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    expect_texts_fit(about, "About");
}

TEST_F(TextFitTest, TrayPopup) {
    QWidget root;
    TrayPopupHost host(&root, [] {});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const PopupPlacement placement{{screen.width() / 2, screen.height() / 2},
                                   {0, 0, screen.width(), screen.height()}};
    // The longest texts the popup shows: a power line, and a forecast with
    // its day.
    const PopupTexts texts{"100%", "使用电池", "65.3 W", "预计 28日 23:59 耗尽"};
    for (const PopupBackdrop backdrop : {PopupBackdrop::Glass, PopupBackdrop::Shadowed}) {
        CustomTrayPopup* popup = host.open(texts, placement, backdrop);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        expect_texts_fit(popup, "tray popup");
        popup->close();
    }
}

} // namespace
} // namespace cellora

// The offscreen screen at the density the run asks for, before the
// application exists; then the fonts and the scale factor as the program
// sets them.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": "
                              "1920, \"height\": 1200, \"logicalDpi\": %1, \"logicalBaseDpi\": "
                              "96, \"dpr\": 1.0}]}")
                   .arg(cellora::test_dpi())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    cellora::setup_fonts();
    cellora::update_ui_scale(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
