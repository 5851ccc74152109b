// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/video_output.h"
#include "platform/player/screen_saver.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <gst/gst.h>
#include <mutex>

// The window a video plays in. It is the player's own, not a video sink's:
// so it carries the program's name, icon and window class, belongs to the
// main window without a taskbar entry of its own, and the window system's
// close only stops the picture, where a sink's window would fail the medium.
// The sink hands it each frame; it shows the latest, scaled to fit. It works
// on every Qt platform (X11, Wayland, none), where handing a sink a native
// window does not: Qt 6.4 gives no Wayland surface to hand.
class TVideoWindow : public QWidget, public VideoOutput {
    Q_OBJECT
public:
    // Keys pressed in the window act on `player`, as in the main window.
    explicit TVideoWindow(QWidget* player);

    GstElement* MakeSink() override;
    int ShowFramesOf(GstElement* sink) override;
    // The window shows without taking the keyboard from the main window, and
    // the screen saver waits.
    void ShowPlaying(const QString& fileName) override;
    // The screen saver may come back.
    void ShowResting() override;
    void Withdraw(int showing) override;
    // The size of the latest frame as the sink handed it over; empty before
    // the first.
    QSize FrameSize();

signals:
    // The user closed the window; it is hidden already.
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs on GStreamer's streaming thread.
    void Deliver(GstSample* sample);
    QImage Frame();
    // Of the screen the window shows on, without the desktop's panels.
    QSize AvailableArea() const;

    std::mutex frameLock_;
    QImage frame_; // the latest frame, guarded by frameLock_
    std::atomic<bool> repaintAsked_ = false;
    TScreenSaverInhibit screenSaver_;
    int showing_ = 0; // the last ShowFramesOf's number
};
