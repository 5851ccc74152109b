// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/application.h"

#include "platform/base/errors.h"
#include "platform/window/taskbar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

void TApplication::SetUpWindowSystem()
{
    // On X11 Qt hands each repaint to the server as a shared-memory image and
    // then waits for the server to be done with it before painting again: a
    // round trip for every change of a display, a hundred a second while
    // playing. Our windows are small, so a plain image request costs less.
    // Only the xcb platform reads this variable.
    qputenv("QT_XCB_NO_MITSHM", "1");
}

TApplication& TApplication::Instance()
{
    static TApplication application;
    return application;
}

void TApplication::Initialize()
{
    // The desktop finds our windows' entry and icon by this name: the window
    // class on X11 (WM_CLASS, matching the entry's StartupWMClass), the
    // application id on Wayland.
    QCoreApplication::setApplicationName(QStringLiteral("tunovar"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tunovar"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/icon.png")));
}

void TApplication::SetTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit TitleChanged(title_);
}

void TApplication::Guard(const std::function<void()>& handler)
{
    // Qt must never see an exception: whatever a handler raises ends that
    // handler here, is shown, and the loop goes on.
    try {
        handler();
    } catch (const EPlatformError& error) {
        Instance().ShowException(error.Text());
    } catch (const std::exception& error) {
        Instance().ShowException(QString::fromLocal8Bit(error.what()));
    }
}

QString TApplication::ErrorBoxText(const QString& text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

void TApplication::ShowException(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title_, ErrorBoxText(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::MessageBox(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TApplication::HideTaskbarEntry(QWidget* mainWindow)
{
    SetSkipTaskbar(mainWindow, true);
}

void TApplication::Minimize(QWidget* mainWindow)
{
    // Once minimized, the entry is how the user gets the window back, so it
    // stays on the taskbar until the program ends.
    SetSkipTaskbar(mainWindow, false);
    mainWindow->showMinimized();
    minimized_ = true;
}

void TApplication::Restore(QWidget* mainWindow)
{
    // Wayland gives a program no way back from minimized, nor tells it that
    // its window was minimized (Qt's window state reads normal again at
    // once): only the compositor restores, and weston has nothing that does.
    // A window the user minimized here, or that the compositor no longer
    // draws, is shown anew, as a new window every compositor maps.
    if (QGuiApplication::platformName().startsWith(u"wayland")
        && (std::exchange(minimized_, false) || !mainWindow->windowHandle()->isExposed()))
        mainWindow->hide();
    mainWindow->showNormal();
    mainWindow->raise();
    // Through xdg-activation where the compositor offers it.
    mainWindow->activateWindow();
}
