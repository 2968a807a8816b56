// One colour of a top-level window made see-through: every pixel of exactly
// that colour shows what lies behind the window. Where the window system has
// colour keys (layered windows on Windows) it does the work; elsewhere the
// window's shape is cut to the pixels of any other colour and kept so while
// the window is resized or repainted.
#pragma once

#include <QColor>
#include <QRegion>

class QImage;
class QWidget;

namespace cellora {

// Makes `key` see-through in the top-level window `top` from now on; a
// second call replaces the key. When neither way works the key colour simply
// shows. `top` must be a window (a widget without parent, or a Qt::Window).
void apply_colour_key(QWidget* top, const QColor& key);

// The pixels of `image` whose colour is not exactly `key`, so anti-aliased
// edges that blend into the key colour stay. When every pixel has
// the key colour the region lies outside the image: an empty region would
// mean "no shape" to Qt and show the whole window.
QRegion pixels_unlike(const QImage& image, const QColor& key);

} // namespace cellora
