// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The application as a whole: its title (taskbar entry and every box's
// caption), the error guard every handler runs through, message processing,
// and minimizing all its windows together; the window manager restores them.
class TApplication : public QObject {
    Q_OBJECT
public:
    static TApplication& Instance();
    // Window-system settings that must be in place before QApplication exists.
    static void SetUpWindowSystem();
    // Gives the running application the name and icon of the desktop entry,
    // which every window of ours then carries.
    static void Initialize();

    QString Title() const { return title_; }
    void SetTitle(const QString& title);

    // Runs a handler; a platform error it raises is shown in the standard
    // error box and the message loop goes on.
    static void Guard(const std::function<void()>& handler);
    void ShowException(const QString& text);
    // The error box's text: a period is added when the last character sorts
    // after ".", so "No MCI device open." but "List index out of bounds (-1)".
    static QString ErrorBoxText(const QString& text);

    // A plain message box with OK, captioned with the title.
    void MessageBox(const QString& text);

    void ProcessMessages();

    // The taskbar entry: hidden at start, shown for good by the first Minimize.
    void HideTaskbarEntry(QWidget* mainWindow);
    void Minimize(QWidget* mainWindow);
    // Brings the main window back from minimized and in front, and activates
    // it where the window system lets a program do so.
    void Restore(QWidget* mainWindow);

signals:
    void TitleChanged(const QString& title);

private:
    QString title_ = QStringLiteral("Tunovar");
    // By Minimize, since the last Restore.
    bool minimized_ = false;
};

// A slot that runs a form's handler through the error guard.
template <class Form>
auto Guarded(Form* form, void (Form::*handler)())
{
    return [form, handler] { TApplication::Guard([form, handler] { (form->*handler)(); }); };
}
