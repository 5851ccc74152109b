// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// The platform's failures. Each carries the text the user sees in the error
// box; TApplication::Guard is the one place that catches them.
class EPlatformError : public std::runtime_error {
public:
    explicit EPlatformError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString Text() const { return QString::fromStdString(what()); }
};

// The player's errors: "No MCI device open" and the device's own failures.
class EMCIDeviceError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// A list position that does not exist, or a list that cannot take a line.
class EListError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
    static EListError IndexOutOfBounds(int index)
    {
        return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
};

// A folder or file the system refused, with the system's own text.
class EInOutError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
