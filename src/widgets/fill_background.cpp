/*
 * Gives a widget an opaque one-colour background by setting its palette's Window role and turning
 * on auto-fill, from a QColor or from colour text.
 */
#include "widgets/fill_background.h"

#include <QPalette>
#include <QString>
#include <QWidget>

namespace cellora {

void fill_background(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void fill_background(QWidget* widget, std::string_view colour) {
    fill_background(widget,
                    QColor(QLatin1String(colour.data(), static_cast<qsizetype>(colour.size()))));
}

} // namespace cellora
