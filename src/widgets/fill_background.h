#pragma once
// A widget that paints its whole area in one colour before its children.
#include <QColor>

#include <string_view>

class QWidget;

namespace cellora {

void fill_background(QWidget* widget, const QColor& colour);
// The colour as "#rrggbb" text.
void fill_background(QWidget* widget, std::string_view colour);
inline void fill_background(QWidget* widget, const char* colour) {
    fill_background(widget, std::string_view(colour));
}

} // namespace cellora
