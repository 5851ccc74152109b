// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/regions.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QWidget>

// Builds window outlines as regions and applies them as a widget's mask. The builders answer a
// degenerate shape with an empty region, which SetWindowRgn refuses, so the earlier mask stays.
QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                           int ellipseHeight)
{
    if (right <= left || bottom <= top)
        return {};
    QPainterPath path;
    // Qt takes radii, so the ellipse's full size is halved: 20 by 10 gives 10 and 5.
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), ellipseWidth / 2.0,
                        ellipseHeight / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

QRegion CreatePolygonRgn(std::span<const QPoint> points, PolyFillMode mode)
{
    if (points.size() < 3)
        return {};
    const QPolygon polygon(QList<QPoint>(points.begin(), points.end()));
    return QRegion(polygon, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

bool SetWindowRgn(QWidget* window, const QRegion& region, bool redraw)
{
    if (!window || region.isEmpty())
        return false;
    window->setMask(region);
    if (redraw)
        window->update();
    return true;
}

bool OutlineCutsPixels()
{
    // Kept from the first call, which must therefore come after the application exists.
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    return xcb;
}
