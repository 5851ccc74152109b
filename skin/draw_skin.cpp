// SPDX-License-Identifier: GPL-3.0-or-later
// draw_skin <outdir> [icon size...]: paints every picture of Tunovar's skin,
// writes them as PNG files into <outdir> and lists the program's pictures in
// <outdir>/skin.qrc, the resource file the build compiles them from. The
// build runs it, so the pictures always match the window layouts they are
// drawn for, and nothing binary lives in the tree.

#include "app/about_text.h"
#include "app/face_layout.h"
#include "open_files/open_files_layout.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygon>
#include <QRadialGradient>
#include <QRegion>
#include <QSaveFile>
#include <QTextStream>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <random>
#include <vector>

namespace {

// The smallest rectangle holding all the given ones.
QRect Around(std::initializer_list<QRect> rects)
{
    QRect around;
    for (const QRect& rect : rects)
        around |= rect;
    return around;
}

// The column midway between a control's right edge and the next one's left.
qreal Between(const QRect& left, const QRect& right)
{
    return (left.x() + left.width() + right.x()) / 2.0;
}

const QSize FaceSize = FacePicture.size();
// The outline as a painter's rectangle, whose right and bottom edges lie
// where the window's region ends.
const QRectF FaceShape(FaceOutline);
const qreal FaceCornerRadius = FaceCornerSize / 2.0;
// Under the position bar and the window buttons.
const QRectF TopDeck =
    QRectF(Around({PositionBar, MinimizeButton.rect, AboutButton.rect, ExitButton.rect}))
        .adjusted(-3.5, -0.5, 3.5, 1.5);
const qreal DeckDividerX = Between(PositionBar, MinimizeButton.rect);
// Behind the track display and the position display.
const QRectF DisplayPanel =
    QRectF(Around({TrackDisplay, PositionDisplay})).adjusted(-7.5, -6.5, 8.5, 6.5);
const qreal DisplayDividerX = Between(TrackDisplay, PositionDisplay);
// Under the transport buttons.
const QRectF TransportTray = QRectF(Around({PlayButton.rect, StopButton.rect, PrevButton.rect,
                                            NextButton.rect, RepeatButton.rect}))
                                 .adjusted(-2.5, -1.5, 4.5, 2.5);

const QSize OpenFilesSize = OpenFilesPicture.size();
const int OpenFilesTitleBottom = 44;
// Under the folder tree and the two lists.
const QRect OpenFilesPanel = Around({FolderTree, FileListBox, PlayListBox}).adjusted(-4, -4, 4, 4);
// Behind OK and Cancel, and behind the four play-list buttons.
const QRect OpenFilesLeftStrip = Around({OkButton.rect, CancelButton.rect}).adjusted(-4, -3, 4, 4);
const QRect OpenFilesRightStrip =
    Around({AddButton.rect, DeleteButton.rect, AddAllButton.rect, ClearButton.rect})
        .adjusted(-4, -3, 4, 4);

const QColor Lime(0x00, 0xff, 0x00);
const QColor DisplayBlack(0x06, 0x10, 0x06);
const QColor Magenta(0xff, 0x00, 0xff);

QFont SkinFont(int pixelSize, int weight = QFont::Normal)
{
    QFont font;
    font.setFamilies({"DejaVu Sans", "Liberation Sans", "Sans Serif"});
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Fine horizontal streaks, as on brushed aluminium: noise smeared along each
// row, light where it is positive, dark where negative. A fixed seed keeps
// the pictures the same from build to build.
QImage BrushedTexture(QSize size, int strength)
{
    std::mt19937 random(20240611);
    auto uniform = [&random] { return double(random()) / double(random.max()) * 2.0 - 1.0; };
    QImage texture(size, QImage::Format_ARGB32_Premultiplied);
    const int width = size.width();
    const int smear = 18;
    std::vector<double> noise(width);
    for (int y = 0; y < size.height(); ++y) {
        for (double& value : noise)
            value = uniform();
        const double rowShade = uniform() * 0.5;
        auto* line = reinterpret_cast<QRgb*>(texture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -smear; k <= smear; ++k)
                sum += noise[(x + k + width) % width];
            const double value = sum / (2 * smear + 1) * 3.0 + rowShade + uniform() * 0.15;
            const int alpha = qBound(0, int(std::abs(value) * strength), 255);
            const int shade = value > 0 ? alpha : 0;
            line[x] = qRgba(shade, shade, shade, alpha);
        }
    }
    return texture;
}

// The dark metal body of the main window, shared by the face and the About picture.
void DrawShell(QPainter& painter)
{
    painter.fillRect(QRect(QPoint(0, 0), FaceSize), QColor(0x0b, 0x0d, 0x0f));
    const QPainterPath body = RoundedRect(FaceShape, FaceCornerRadius);

    QLinearGradient metal(0, FaceShape.top(), 0, FaceShape.bottom());
    metal.setColorAt(0.0, QColor(0x4a, 0x51, 0x59));
    metal.setColorAt(0.45, QColor(0x31, 0x36, 0x3c));
    metal.setColorAt(1.0, QColor(0x1c, 0x1f, 0x23));
    painter.fillPath(body, metal);

    painter.save();
    painter.setClipPath(body);
    painter.drawImage(0, 0, BrushedTexture(FaceSize, 32));
    // A faint sheen across the upper half, as off a glass cover.
    QLinearGradient sheen(0, FaceShape.top(), 0, FaceShape.center().y());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 34));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(FaceShape, sheen);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
    painter.drawPath(RoundedRect(FaceShape.adjusted(1.5, 1.5, -1.5, -1.5), FaceCornerRadius - 1.5));
    painter.setPen(QPen(QColor(0, 0, 0, 200), 1.5));
    painter.drawPath(RoundedRect(FaceShape.adjusted(0.5, 0.5, -0.5, -0.5), FaceCornerRadius - 0.5));
}

// A panel pressed into the metal: dark inside, shadowed along its top, lit along its bottom lip.
void DrawRecess(QPainter& painter, const QRectF& rect, qreal radius, QColor top, QColor bottom)
{
    QLinearGradient fill(0, rect.top(), 0, rect.bottom());
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(RoundedRect(rect, radius));

    painter.setBrush(Qt::NoBrush);
    QLinearGradient lip(0, rect.top(), 0, rect.bottom());
    lip.setColorAt(0.0, QColor(0, 0, 0, 220));
    lip.setColorAt(0.6, QColor(0, 0, 0, 90));
    lip.setColorAt(1.0, QColor(255, 255, 255, 70));
    painter.setPen(QPen(QBrush(lip), 1));
    painter.drawPath(RoundedRect(rect, radius));
    painter.setPen(QPen(QColor(0, 0, 0, 70), 1));
    painter.drawLine(QPointF(rect.left() + radius, rect.top() + 1),
                     QPointF(rect.right() - radius, rect.top() + 1));
}

// Engraved ridges marking the band by which the window is dragged.
void DrawGrip(QPainter& painter, qreal left, qreal right, qreal top, int ridges)
{
    for (int i = 0; i < ridges; ++i) {
        const qreal y = top + 2 * i + 0.5;
        QLinearGradient fade(left, 0, right, 0);
        for (auto [at, alpha] : {std::pair{0.0, 0}, {0.12, 1}, {0.88, 1}, {1.0, 0}}) {
            fade.setColorAt(at, QColor(0, 0, 0, alpha * 150));
        }
        painter.setPen(QPen(QBrush(fade), 1));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        for (auto [at, alpha] : {std::pair{0.0, 0}, {0.12, 1}, {0.88, 1}, {1.0, 0}}) {
            fade.setColorAt(at, QColor(255, 255, 255, alpha * 40));
        }
        painter.setPen(QPen(QBrush(fade), 1));
        painter.drawLine(QPointF(left, y + 1), QPointF(right, y + 1));
    }
}

// A field where lime text reads well: near black, set into a thin bezel, with a trace of glare.
void DrawDisplay(QPainter& painter, const QRectF& rect)
{
    DrawRecess(painter, rect.adjusted(-1.5, -1.5, 1.5, 1.5), 5, QColor(0x0a, 0x0c, 0x0e),
               QColor(0x20, 0x24, 0x28));
    painter.setPen(Qt::NoPen);
    painter.setBrush(DisplayBlack);
    painter.drawPath(RoundedRect(rect, 3.5));

    painter.save();
    painter.setClipPath(RoundedRect(rect, 3.5));
    QLinearGradient inner(0, rect.top(), 0, rect.bottom());
    inner.setColorAt(0.0, QColor(0, 0, 0, 160));
    inner.setColorAt(0.25, QColor(0, 0, 0, 0));
    inner.setColorAt(1.0, QColor(0x20, 0x50, 0x20, 40));
    painter.fillRect(rect, inner);
    QLinearGradient glare(rect.topLeft(), rect.topLeft() + QPointF(90, 30));
    glare.setColorAt(0.0, QColor(180, 255, 180, 16));
    glare.setColorAt(1.0, QColor(180, 255, 180, 0));
    painter.fillRect(rect, glare);
    painter.restore();
}

QPainterPath Triangle(QPointF tip, qreal width, qreal height, bool pointingRight)
{
    const qreal back = pointingRight ? tip.x() - width : tip.x() + width;
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back, tip.y() - height / 2);
    path.lineTo(back, tip.y() + height / 2);
    path.closeSubpath();
    return path;
}

QPainterPath Stroked(const QPainterPath& line, qreal width, Qt::PenCapStyle cap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

// The button symbols as outlines around (0, 0), so they need no font that may be missing.
QPainterPath GlyphPath(TFaceGlyph glyph)
{
    QPainterPath path;
    switch (glyph) {
    case TFaceGlyph::None: break;
    case TFaceGlyph::Minimize: path.addRect(QRectF(-4, 3, 8, 2.5)); break;
    case TFaceGlyph::About:
        path.addEllipse(QPointF(0, -5), 1.6, 1.6);
        path.addRect(QRectF(-1.2, -1.5, 2.4, 6.5));
        path.addRect(QRectF(-2.6, -1.5, 1.4, 1.4));
        path.addRect(QRectF(-2.6, 4, 5.2, 1.4));
        break;
    case TFaceGlyph::Exit: {
        QPainterPath cross;
        cross.moveTo(-3.5, -3.5);
        cross.lineTo(3.5, 3.5);
        cross.moveTo(3.5, -3.5);
        cross.lineTo(-3.5, 3.5);
        path = Stroked(cross, 2.2, Qt::RoundCap);
        break;
    }
    case TFaceGlyph::Play: path = Triangle(QPointF(6, 0), 11, 13, true); break;
    case TFaceGlyph::Stop: path.addRect(QRectF(-5, -5, 10, 10)); break;
    case TFaceGlyph::Prev:
        path.addRect(QRectF(-9, -5.5, 2.5, 11));
        path.addPath(Triangle(QPointF(-6, 0), 7.5, 11, false));
        path.addPath(Triangle(QPointF(1.5, 0), 7.5, 11, false));
        break;
    case TFaceGlyph::Next:
        path = QTransform::fromScale(-1, 1).map(GlyphPath(TFaceGlyph::Prev));
        break;
    case TFaceGlyph::Repeat: {
        // Two bent arrows chasing each other round a loop.
        QPainterPath upper;
        upper.moveTo(-8, 2.5);
        upper.lineTo(-8, -1);
        upper.arcTo(QRectF(-8, -4, 6, 6), 180, -90);
        upper.lineTo(3, -4);
        const QPainterPath lower = QTransform::fromScale(-1, -1).map(upper);
        path = Stroked(upper, 1.7, Qt::FlatCap);
        path.addPath(Stroked(lower, 1.7, Qt::FlatCap));
        path.addPath(Triangle(QPointF(7.5, -4), 4.5, 6, true));
        path.addPath(Triangle(QPointF(-7.5, 4), 4.5, 6, false));
        break;
    }
    }
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Symbol and caption of a button, centred on the origin.
QPainterPath ButtonContent(const TFaceButton& button)
{
    QPainterPath content = GlyphPath(button.glyph);
    const QString label = button.captioned ? QString::fromUtf8(button.hint) : QString();
    if (!label.isEmpty()) {
        QPainterPath text;
        text.addText(0, 0, SkinFont(12, QFont::Bold), label);
        const qreal gap = content.isEmpty() ? 0 : 6;
        const QRectF symbol = content.boundingRect();
        const qreal textLeft = content.isEmpty() ? 0 : symbol.right() + gap;
        text.translate(textLeft - text.boundingRect().left(), 4.5);
        content.addPath(text);
    }
    content.setFillRule(Qt::WindingFill);
    const QRectF bounds = content.boundingRect();
    return content.translated(-bounds.center().x(), 0);
}

// One picture button, up as on the face, or pressed in with its symbol lit.
// The face and every pressed picture are drawn by this one function, so the
// two always line up.
void DrawButton(QPainter& painter, const TFaceButton& button, bool pressed)
{
    const QRectF shape = QRectF(button.rect)
                             .adjusted(button.inset + 0.5, button.inset + 0.5, -button.inset - 0.5,
                                       -button.inset - 0.5);
    const qreal radius = qMin<qreal>(4, shape.width() / 4);
    const QPainterPath body = RoundedRect(shape, radius);

    QLinearGradient fill(0, shape.top(), 0, shape.bottom());
    if (pressed) {
        fill.setColorAt(0.0, QColor(0x12, 0x15, 0x18));
        fill.setColorAt(1.0, QColor(0x24, 0x2a, 0x2e));
    } else {
        fill.setColorAt(0.0, QColor(0x62, 0x6a, 0x73));
        fill.setColorAt(0.5, QColor(0x3c, 0x42, 0x49));
        fill.setColorAt(0.52, QColor(0x33, 0x38, 0x3e));
        fill.setColorAt(1.0, QColor(0x26, 0x2a, 0x2f));
    }
    painter.setPen(QPen(QColor(0x05, 0x06, 0x07), 1));
    painter.setBrush(fill);
    painter.drawPath(body);

    painter.setBrush(Qt::NoBrush);
    const QPainterPath innerEdge = RoundedRect(shape.adjusted(1, 1, -1, -1), radius - 1);
    if (pressed) {
        QLinearGradient shade(0, shape.top(), 0, shape.bottom());
        shade.setColorAt(0.0, QColor(0, 0, 0, 200));
        shade.setColorAt(0.5, QColor(0, 0, 0, 0));
        shade.setColorAt(1.0, QColor(0x40, 0xff, 0x40, 60));
        painter.setPen(QPen(QBrush(shade), 1.5));
    } else {
        QLinearGradient bevel(0, shape.top(), 0, shape.bottom());
        bevel.setColorAt(0.0, QColor(255, 255, 255, 90));
        bevel.setColorAt(0.5, QColor(255, 255, 255, 10));
        bevel.setColorAt(1.0, QColor(0, 0, 0, 60));
        painter.setPen(QPen(QBrush(bevel), 1));
    }
    painter.drawPath(innerEdge);

    const QPointF centre = shape.center() + (pressed ? QPointF(0.5, 1) : QPointF(0, 0));
    const QPainterPath content = ButtonContent(button).translated(centre);
    painter.setPen(Qt::NoPen);
    if (pressed) {
        for (auto [width, alpha] : {std::pair{6.0, 22}, {3.5, 45}, {1.8, 90}}) {
            painter.strokePath(content, QPen(QColor(0x30, 0xff, 0x30, alpha), width, Qt::SolidLine,
                                             Qt::RoundCap, Qt::RoundJoin));
        }
        painter.fillPath(content, QColor(0xc8, 0xff, 0xb8));
    } else {
        painter.fillPath(content.translated(0, 1), QColor(0, 0, 0, 150));
        QLinearGradient silver(0, content.boundingRect().top(), 0, content.boundingRect().bottom());
        silver.setColorAt(0.0, QColor(0xf0, 0xf4, 0xf8));
        silver.setColorAt(1.0, QColor(0xa8, 0xb0, 0xb8));
        painter.fillPath(content, silver);
    }
}

void DrawBrand(QPainter& painter, QPointF baseline, int pixelSize)
{
    QFont font = SkinFont(pixelSize, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize / 6.0);
    QPainterPath name;
    name.addText(baseline, font, "Tunovar");
    painter.fillPath(name.translated(0, 1), QColor(0, 0, 0, 170));
    painter.fillPath(name, QColor(0xc4, 0xcc, 0xd4));
}

// The main window's face; the button named by pressed, if any, is drawn pressed in.
void DrawFace(QPainter& painter, const TFaceButton* pressed)
{
    DrawShell(painter);
    DrawBrand(painter, QPointF(24, 12), 9);
    DrawGrip(painter, 76, 316, 6, 3);

    DrawRecess(painter, TopDeck, 5, QColor(0x0a, 0x0c, 0x0f), QColor(0x17, 0x1b, 0x1f));
    painter.setPen(QPen(QColor(0, 0, 0, 180), 1));
    painter.drawLine(QPointF(DeckDividerX, TopDeck.top() + 3),
                     QPointF(DeckDividerX, TopDeck.bottom() - 3));

    DrawDisplay(painter, DisplayPanel);
    painter.setPen(QPen(QColor(0x1a, 0x3a, 0x1a), 1));
    painter.drawLine(QPointF(DisplayDividerX, DisplayPanel.top() + 4),
                     QPointF(DisplayDividerX, DisplayPanel.bottom() - 4));
    DrawRecess(painter, TransportTray, 7, QColor(0x10, 0x12, 0x15), QColor(0x1c, 0x20, 0x24));
    for (const TFaceButton* button : FaceButtons)
        DrawButton(painter, *button, button == pressed);
}

QImage NewImage(QSize size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(Qt::transparent);
    return image;
}

QImage Face(const TFaceButton* pressed)
{
    QImage image = NewImage(FaceSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawFace(painter, pressed);
    return image;
}

// A pressed picture is the face with that button pressed in, cut to the
// button's rectangle, so its edges match the face around it exactly.
QImage PressedPicture(const TFaceButton& button)
{
    return Face(&button).copy(button.rect);
}

void DrawNoteEmblem(QPainter& painter, QPointF centre, qreal scale, QColor colour, bool glow)
{
    // Two beamed eighth notes.
    QPainterPath note;
    note.addEllipse(QPointF(-7, 9), 4.6, 3.4);
    note.addEllipse(QPointF(7, 6), 4.6, 3.4);
    note.addRect(QRectF(-3.4, -9, 1.8, 18));
    note.addRect(QRectF(10.6, -12, 1.8, 18));
    QPainterPath beam;
    beam.moveTo(-3.4, -9);
    beam.lineTo(12.4, -12);
    beam.lineTo(12.4, -8);
    beam.lineTo(-3.4, -5);
    beam.closeSubpath();
    note.addPath(beam);
    note.setFillRule(Qt::WindingFill);
    note = QTransform::fromScale(scale, scale).map(note).translated(centre);
    if (glow) {
        for (auto [width, alpha] :
             {std::pair{10.0 * scale, 20}, {5.0 * scale, 45}, {2.5 * scale, 90}}) {
            painter.strokePath(note, QPen(QColor(0x30, 0xff, 0x30, alpha), width, Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));
        }
    } else {
        painter.fillPath(note.translated(0, 1), QColor(0, 0, 0, 150));
    }
    painter.fillPath(note, colour);
}

QImage About()
{
    QImage image = NewImage(AboutPicture.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawShell(painter);

    // The About button's surroundings are the face's (same deck colours over
    // its rectangle), so its pressed picture sits on this picture as on the face.
    const QRectF deck(AboutButton.rect.left() - 4.5, TopDeck.top(), AboutButton.rect.width() + 9,
                      TopDeck.height());
    DrawRecess(painter, deck, 5, QColor(0x0a, 0x0c, 0x0f), QColor(0x17, 0x1b, 0x1f));
    DrawButton(painter, AboutButton, false);
    DrawNoteEmblem(painter, QPointF(deck.center().x(), 80), 1.0, QColor(0x9c, 0xa6, 0xb0), false);

    const QRectF panel(14.5, 12.5, 318, 94);
    DrawDisplay(painter, panel);
    painter.save();
    painter.setClipRect(panel);
    QRadialGradient halo(panel.center() - QPointF(0, 14), 150);
    halo.setColorAt(0.0, QColor(0x00, 0xff, 0x00, 26));
    halo.setColorAt(1.0, QColor(0x00, 0xff, 0x00, 0));
    painter.fillRect(panel, halo);
    painter.restore();

    QFont titleFont = SkinFont(30, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QPainterPath title;
    title.addText(0, 0, titleFont, QString::fromUtf8(AboutText.title));
    title.translate(panel.center().x() - title.boundingRect().center().x(), panel.top() + 42);
    for (auto [width, alpha] : {std::pair{8.0, 14}, {4.0, 34}, {2.0, 70}}) {
        painter.strokePath(title, QPen(QColor(0x00, 0xff, 0x00, alpha), width, Qt::SolidLine,
                                       Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(title, QColor(0xc8, 0xff, 0xb8));

    painter.setFont(SkinFont(12));
    painter.setPen(Lime);
    painter.drawText(QRectF(panel.left(), panel.top() + 50, panel.width(), 18), Qt::AlignCenter,
                     QString::fromUtf8(AboutText.kinds));
    painter.setFont(SkinFont(10));
    painter.setPen(QColor(0x3c, 0xa0, 0x3c));
    painter.drawText(QRectF(panel.left(), panel.top() + 70, panel.width(), 16), Qt::AlignCenter,
                     QString::fromUtf8(AboutText.version));
    return image;
}

QImage OpenFiles()
{
    QImage image = NewImage(OpenFilesSize, QImage::Format_RGB32);
    image.fill(Magenta);
    QPainter painter(&image);
    const QPolygon outline(std::begin(OpenFilesOutline), std::end(OpenFilesOutline));
    // Clipping to the region itself, without smoothing, leaves every pixel
    // outside the outline pure magenta, exactly as the window's region cuts it.
    painter.setClipRegion(QRegion(outline, Qt::WindingFill));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect whole(QPoint(0, 0), OpenFilesSize);

    QLinearGradient body(0, OpenFilesTitleBottom, 0, OpenFilesSize.height());
    body.setColorAt(0.0, QColor(0xc9, 0xcc, 0xcf));
    body.setColorAt(1.0, QColor(0xa9, 0xad, 0xb1));
    painter.fillRect(whole, body);
    painter.drawImage(0, 0, BrushedTexture(OpenFilesSize, 8));

    const QRect band(0, 0, OpenFilesSize.width(), OpenFilesTitleBottom);
    QLinearGradient teal(0, 2, 0, OpenFilesTitleBottom);
    teal.setColorAt(0.0, QColor(0x3a, 0xb4, 0xb0));
    teal.setColorAt(0.45, QColor(0x1a, 0x86, 0x86));
    teal.setColorAt(1.0, QColor(0x0c, 0x56, 0x5c));
    painter.fillRect(band, teal);
    QLinearGradient gloss(0, 2, 0, 20);
    gloss.setColorAt(0.0, QColor(255, 255, 255, 60));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(band, gloss);
    painter.setPen(QPen(QColor(0x05, 0x30, 0x34), 1));
    painter.drawLine(QPointF(0, OpenFilesTitleBottom - 0.5),
                     QPointF(OpenFilesSize.width(), OpenFilesTitleBottom - 0.5));
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
    painter.drawLine(QPointF(0, OpenFilesTitleBottom + 0.5),
                     QPointF(OpenFilesSize.width(), OpenFilesTitleBottom + 0.5));
    DrawGrip(painter, 280, 464, 17, 5);

    // Rim: a dark edge just inside the outline and a light one inside that.
    QPainterPath edge;
    edge.addPolygon(QPolygonF(outline));
    edge.closeSubpath();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 5));
    painter.drawPath(edge);
    painter.setPen(QPen(QColor(0x20, 0x28, 0x2c), 2.5));
    painter.drawPath(edge);

    auto sunken = [&painter](const QRect& rect, QColor fill) {
        const QRectF frame = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 3, 3);
        QLinearGradient lip(0, frame.top(), 0, frame.bottom());
        lip.setColorAt(0.0, QColor(0x40, 0x46, 0x4c));
        lip.setColorAt(1.0, QColor(0xf4, 0xf6, 0xf8));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(lip), 1));
        painter.drawRoundedRect(frame, 3, 3);
        painter.setPen(QPen(QColor(0, 0, 0, 50), 1));
        painter.drawLine(QPointF(frame.left() + 3, frame.top() + 1),
                         QPointF(frame.right() - 3, frame.top() + 1));
    };
    sunken(OpenFilesPanel, QColor(0x8c, 0x92, 0x98));
    sunken(OpenFilesLeftStrip, QColor(0x5e, 0x68, 0x6e));
    sunken(OpenFilesRightStrip, QColor(0x5e, 0x68, 0x6e));
    return image;
}

// The program's icon, drawn on a 128-pixel grid and scaled by the painter,
// so that every size is painted afresh rather than resampled.
QImage Icon(int size = 128)
{
    QImage image = NewImage(QSize(size, size), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(size / 128.0, size / 128.0);
    const QSize grid(128, 128);
    const QRectF tile(6.5, 6.5, 115, 115);
    const QPainterPath shape = RoundedRect(tile, 24);

    painter.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 90));
    QLinearGradient metal(0, tile.top(), 0, tile.bottom());
    metal.setColorAt(0.0, QColor(0x56, 0x5e, 0x67));
    metal.setColorAt(0.5, QColor(0x32, 0x37, 0x3d));
    metal.setColorAt(1.0, QColor(0x1a, 0x1d, 0x21));
    painter.fillPath(shape, metal);
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(0, 0, BrushedTexture(grid, 20));
    painter.restore();

    const QRectF screen = tile.adjusted(14, 14, -14, -14);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1.2));
    painter.setBrush(DisplayBlack);
    painter.drawRoundedRect(screen, 14, 14);
    QRadialGradient halo(screen.center(), screen.width() * 0.6);
    halo.setColorAt(0.0, QColor(0x00, 0xff, 0x00, 50));
    halo.setColorAt(1.0, QColor(0x00, 0xff, 0x00, 0));
    painter.fillPath(RoundedRect(screen, 14), halo);

    DrawNoteEmblem(painter, screen.center() + QPointF(-4, -4), 2.1, QColor(0xc8, 0xff, 0xb8), true);

    // A play badge at the lower right.
    const QPointF badge = tile.bottomRight() - QPointF(24, 24);
    QRadialGradient knob(badge - QPointF(4, 5), 20);
    knob.setColorAt(0.0, QColor(0x7a, 0x82, 0x8a));
    knob.setColorAt(1.0, QColor(0x25, 0x29, 0x2e));
    painter.setPen(QPen(QColor(0x05, 0x06, 0x07), 1.5));
    painter.setBrush(knob);
    painter.drawEllipse(badge, 15, 15);
    painter.setPen(Qt::NoPen);
    painter.fillPath(Triangle(badge + QPointF(7, 0), 12, 14, true), QColor(0xf0, 0xf4, 0xf8));

    QLinearGradient gloss(0, tile.top(), 0, tile.center().y());
    gloss.setColorAt(0.0, QColor(255, 255, 255, 60));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillPath(RoundedRect(tile.adjusted(2, 2, -2, -tile.height() / 2), 22), gloss);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 1.5));
    painter.drawPath(shape);
    return image;
}

// The resource file the build compiles the program's pictures from, under
// the names the program reads them by, :/skin/<name>.png. Written whole or
// not at all, so the build never compiles a list cut short.
bool WriteResourceList(const QDir& out, const std::vector<std::pair<QString, QImage>>& pictures)
{
    QSaveFile file(out.filePath("skin.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream list(&file);
    list << "<RCC>\n  <qresource prefix=\"/skin\">\n";
    for (const auto& picture : pictures)
        list << "    <file>" << picture.first << ".png</file>\n";
    list << "  </qresource>\n</RCC>\n";
    list.flush();
    return file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_skin <outdir> [icon size...]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "draw_skin: cannot create %s\n", argv[1]);
        return 1;
    }

    // The program's own pictures, which its resources hold.
    std::vector<std::pair<QString, QImage>> pictures = {
        {"face", Face(nullptr)}, {"about", About()}, {"open_files", OpenFiles()}, {"icon", Icon()}};
    for (const TFaceButton* button : FaceButtons) {
        pictures.emplace_back(QString::fromUtf8(button->picture), PressedPicture(*button));
    }
    // The desktop's icon theme takes the icon at each size the build asks
    // for; the build installs those itself.
    std::vector<std::pair<QString, QImage>> icons;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "draw_skin: bad icon size %s\n", argv[i]);
            return 2;
        }
        icons.emplace_back(QStringLiteral("icon_%1").arg(size), Icon(size));
    }
    for (const auto* written : {&pictures, &icons}) {
        for (const auto& [name, image] : *written) {
            const QString path = out.filePath(name + ".png");
            if (!image.save(path)) {
                std::fprintf(stderr, "draw_skin: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    if (!WriteResourceList(out, pictures)) {
        std::fprintf(stderr, "draw_skin: cannot write %s\n", qPrintable(out.filePath("skin.qrc")));
        return 1;
    }
    return 0;
}
