/*
 * Paints a stored pixmap through the window's mask, read afresh at each paint.
 */
#include "platform/image.h"

#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    resize(picture_.size());
    // Resizing to an equal size repaints nothing.
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRegion outline = window()->mask();
    // Mask point (10, 5) becomes (0, 0) for an image placed there.
    if (!outline.isEmpty())
        painter.setClipRegion(outline.translated(-mapTo(window(), QPoint(0, 0))));
    painter.drawPixmap(0, 0, picture_);
}
