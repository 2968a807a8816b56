// The main of the widget test binaries: one QApplication for all tests, on
// the offscreen platform unless the environment names another (the
// end-to-end tests run under Xvfb).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Design pixels are device pixels: s(n) does the scaling itself.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
#ifdef CELLORA_OFFSCREEN_FONT_DIR
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", CELLORA_OFFSCREEN_FONT_DIR);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
