// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/image.h"

#include "platform/controls/accessibility.h"
#include "platform/window/regions.h"

#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    InstallAccessibility();
}

void TImage::SetPicture(const QString& fileName)
{
    picture_.SetFileName(fileName);
    resize(picture_.Size());
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Clipping to an outline of many rectangles is most of a small repaint's
    // cost, and where the outline cuts the pixels it would change none.
    const QRegion outline = OutlineCutsPixels() ? QRegion() : window()->mask();
    if (!outline.isEmpty())
        painter.setClipRegion(outline.translated(-mapTo(window(), QPoint(0, 0))));
    painter.drawPixmap(0, 0, picture_.Pixmap());
}
