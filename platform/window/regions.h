// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRegion>

#include <optional>
#include <span>

class QWidget;

// Window outlines. A region is empty when it cannot be made; SetWindowRgn
// answers whether the window took it.
enum PolyFillMode { ALTERNATE = 1, WINDING = 2 };

// The rectangle from (left, top) up to, but not including, (right, bottom),
// with corner ellipses of the given size.
QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                           int ellipseHeight);
QRegion CreatePolygonRgn(std::span<const QPoint> points, PolyFillMode mode);
bool SetWindowRgn(QWidget* window, const QRegion& region, bool redraw);

// Whether an outline also cuts what the window shows, as X11's shapes do, or
// only the input, as on Wayland: there the window must be translucent and
// paint nothing outside its outline itself.
bool OutlineCutsPixels();
