// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;
class QUrl;

// File names as the file system stores them. A Linux name is bytes, most
// often UTF-8 but not always (Latin-1 names from old disks and archives);
// Qt decodes every name as UTF-8 and turns each byte that is not into U+FFFD,
// after which the name leads nowhere. Here a name is text that keeps each
// such byte b as the lone surrogate U+DC00 + b, which no UTF-8 text can hold,
// so that the bytes come back exactly. Every name from the system goes in
// through FileNameFromBytes, and every name goes out to the system through
// FileNameBytes, never through QFile's own conversion.
QString FileNameFromBytes(QByteArrayView bytes);
QByteArray FileNameBytes(const QString& name);
// The name for the eye: each byte kept that way shows as U+FFFD.
QString ShownFileName(const QString& name);

// The name's path in the folder. QDir::filePath would take a name that
// begins with ':' for one of Qt's resources and return it alone.
QString PathInFolder(const QString& folder, const QString& name);
// The file URL of a full path, with every byte of it; QUrl::fromLocalFile
// would take the path through Qt's conversion.
QUrl FileUrl(const QString& path);
// The current directory's path, and a name made full against it, exactly.
QString CurrentFolder();
QString AbsoluteFileName(const QString& name);
// The size of the named file if it is a regular file, else -1.
qint64 RegularFileSize(const QString& name);
// Opens the named file for reading if it is a regular file; one that could
// block (a named pipe, a device) is not waited for.
bool OpenRegularFile(QFile& file, const QString& name);
