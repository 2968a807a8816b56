#include "widgets/rounded_shape.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace cellora {
namespace {

// One piece of the outline: a straight line, or a quadratic arc with its
// control point (QPainterPath stores arcs as cubics; the quadratic's control
// point is recovered from the first cubic control: c1 = p0 + 2/3 (q − p0)).
struct Piece {
    bool arc;
    QPointF from, control, to;
};

std::vector<Piece> pieces_of(const QPainterPath& path) {
    std::vector<Piece> pieces;
    QPointF at;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            at = e;
        } else if (e.isLineTo()) {
            if (QPointF(e) != at) pieces.push_back({false, at, {}, e});
            at = e;
        } else if (e.isCurveTo()) {
            const QPointF c1 = path.elementAt(i);
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            const QPointF q = at + (c1 - at) * 1.5;
            EXPECT_NEAR((end + (c2 - end) * 1.5 - q).manhattanLength(), 0.0, 1e-9)
                << "the arc is not a quadratic";
            pieces.push_back({true, at, q, end});
            at = end;
            i += 2;
        }
    }
    return pieces;
}

void expect_point(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(RoundedShape, StraightSidesBetweenHalfRadiusPointsAndOneArcPerCorner) {
    // Radius 8 on a 64 × 26 field: every side bends only in its last 4 pixels.
    const auto pieces = pieces_of(rounded_rect_path(0, 0, 64, 26, 8));
    ASSERT_EQ(pieces.size(), 8u);
    const Piece expected[] = {
        {false, {4, 0}, {}, {60, 0}},   {true, {60, 0}, {64, 0}, {64, 4}},
        {false, {64, 4}, {}, {64, 22}}, {true, {64, 22}, {64, 26}, {60, 26}},
        {false, {60, 26}, {}, {4, 26}}, {true, {4, 26}, {0, 26}, {0, 22}},
        {false, {0, 22}, {}, {0, 4}},   {true, {0, 4}, {0, 0}, {4, 0}},
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].arc, expected[i].arc);
        expect_point(pieces[i].from, expected[i].from);
        expect_point(pieces[i].to, expected[i].to);
        if (expected[i].arc) expect_point(pieces[i].control, expected[i].control);
    }
}

TEST(RoundedShape, RadiusZeroIsAPlainRectangle) {
    const QPainterPath path = rounded_rect_path(3, 5, 40, 20, 0);
    EXPECT_EQ(path.boundingRect(), QRectF(QPointF(3, 5), QPointF(40, 20)));
    for (const Piece& piece : pieces_of(path)) {
        // Every arc collapses onto its corner.
        if (!piece.arc) continue;
        expect_point(piece.from, piece.control);
        expect_point(piece.to, piece.control);
    }
    QImage image(48, 28, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw_rounded_rect(painter, 3, 5, 40, 20, 0, Qt::black);
    painter.end();
    // Corners are as dark as the middle of the shape.
    EXPECT_EQ(image.pixelColor(3, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(39, 19), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(40, 20), QColor(Qt::white));
}

TEST(RoundedShape, OutlineOnlyWhenAColourIsGiven) {
    const QColor fill("#f7f9ff");
    const QColor border("#e6e9f0");
    auto render = [&](const QColor& outline) {
        QImage image(70, 32, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        draw_rounded_rect(painter, 1, 1, 65, 27, 8, fill, outline);
        return image;
    };
    const QImage plain = render(QColor());
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ASSERT_NE(plain.pixelColor(x, y), border) << x << "," << y;
    EXPECT_EQ(plain.pixelColor(1, 14), fill);

    const QImage framed = render(border);
    // A 1-pixel line on the left side, then the fill right beside it.
    EXPECT_EQ(framed.pixelColor(1, 14), border);
    EXPECT_EQ(framed.pixelColor(2, 14), fill);
    EXPECT_EQ(framed.pixelColor(0, 14), QColor(Qt::black));
    EXPECT_EQ(framed.pixelColor(32, 1), border);
    EXPECT_EQ(framed.pixelColor(32, 2), fill);
}

} // namespace
} // namespace cellora
