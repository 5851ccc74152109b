// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImageReader>
#include <QPixmap>
#include <QString>

// A picture read from its file when it is first drawn. A window shows few of
// its pictures when it opens (no pressed button, no About picture, no hidden
// window's face), and decoding all of them would hold up its first frame.
class TPictureFile {
public:
    void SetFileName(const QString& fileName)
    {
        fileName_ = fileName;
        pixmap_ = QPixmap();
    }
    // Read from the file's header alone.
    QSize Size() const { return QImageReader(fileName_).size(); }
    const QPixmap& Pixmap()
    {
        if (pixmap_.isNull() && !fileName_.isEmpty())
            pixmap_ = QPixmap(fileName_);
        return pixmap_;
    }

private:
    QString fileName_;
    QPixmap pixmap_;
};
