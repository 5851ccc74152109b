// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/player/video_window.h"

#include "platform/media/gst_helpers.h"
#include "platform/window/taskbar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

// A dialog of the main window's, for that is how Qt makes a window belong to
// another (WM_TRANSIENT_FOR, a Wayland parent); it can be made as large or as
// small as a main window.
TVideoWindow::TVideoWindow(QWidget* player)
    : QWidget(player, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TVideoWindow::AvailableArea() const
{
    // Qt gives a widget its screen, or the primary one, or none while the
    // window system has no screen at all.
    const QScreen* shown = screen();
    return shown ? shown->availableGeometry().size() : QSize(1920, 1080);
}

GstElement* TVideoWindow::MakeSink()
{
    // Frames come square-pixelled as QImage's RGB32 lies in memory, the
    // window system's own format, so that drawing them converts nothing.
    // They come no larger than the screen can show, scaled down, aspect
    // kept, before anything else is done with them: a video of 16384 x 16384
    // pictures converted at full size took gigabytes and seconds a frame.
    const QSize largest = AvailableArea() * devicePixelRatioF();
    return ::MakeSink(
        QStringLiteral("videoscale ! video/x-raw,width=[1,%1],height=[1,%2],"
                       "pixel-aspect-ratio=1/1 ! videoconvert ! appsink name=frames "
                       "caps=\"video/x-raw,format=%3\"")
            .arg(qMax(1, largest.width()))
            .arg(qMax(1, largest.height()))
            .arg(G_BYTE_ORDER == G_LITTLE_ENDIAN ? QLatin1String("BGRx") : QLatin1String("xRGB")));
}

int TVideoWindow::ShowFramesOf(GstElement* sink)
{
    GstElement* frames = gst_bin_get_by_name(GST_BIN(sink), "frames");
    GstAppSinkCallbacks callbacks{};
    // A paused video shows its frame too: the first one at opening, and each
    // one a frame step reaches.
    callbacks.new_preroll = [](GstAppSink* appSink, gpointer window) {
        static_cast<TVideoWindow*>(window)->Deliver(gst_app_sink_pull_preroll(appSink));
        return GST_FLOW_OK;
    };
    callbacks.new_sample = [](GstAppSink* appSink, gpointer window) {
        static_cast<TVideoWindow*>(window)->Deliver(gst_app_sink_pull_sample(appSink));
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, this, nullptr);
    // The frame the medium stands at came before anyone showed it.
    Deliver(gst_app_sink_try_pull_preroll(GST_APP_SINK(frames), 0));
    gst_object_unref(frames);
    return ++showing_;
}

void TVideoWindow::Deliver(GstSample* sample)
{
    if (!sample)
        return;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        // The buffer goes back to GStreamer at once; the window keeps a copy.
        const QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                           GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                           GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
        {
            const std::lock_guard lock(frameLock_);
            frame_ = image.copy();
        }
        gst_video_frame_unmap(&frame);
        // One repaint asked at a time: while the user interface is busy,
        // frames replace each other instead of queueing up.
        if (!repaintAsked_.exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    repaintAsked_ = false;
                    update();
                },
                Qt::QueuedConnection);
    }
    gst_sample_unref(sample);
}

QSize TVideoWindow::FrameSize()
{
    return Frame().size();
}

QImage TVideoWindow::Frame()
{
    const std::lock_guard lock(frameLock_);
    return frame_;
}

void TVideoWindow::ShowPlaying(const QString& fileName)
{
    setWindowTitle(QFileInfo(fileName).fileName());
    if (!isVisible()) {
        // As large as the picture, unless the screen is smaller.
        if (const QImage frame = Frame(); !frame.isNull()) {
            const QSize picture = frame.size() / devicePixelRatioF();
            const QSize area = AvailableArea();
            resize(picture.boundedTo(area) == picture ? picture
                                                      : picture.scaled(area, Qt::KeepAspectRatio));
        }
        show();
    }
    screenSaver_.Hold(QStringLiteral("Playing a video"));
}

void TVideoWindow::ShowResting()
{
    screenSaver_.Release();
}

void TVideoWindow::Withdraw(int showing)
{
    if (showing != showing_)
        return;
    hide();
    screenSaver_.Release();
    const std::lock_guard lock(frameLock_);
    frame_ = QImage();
}

void TVideoWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = Frame();
    if (frame.isNull())
        return;
    const QSize shown = frame.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(
        QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
        frame);
}

void TVideoWindow::showEvent(QShowEvent* event)
{
    // It belongs to the main window, whose own entry is hidden. Each showing
    // after a close has a new native window, which is told anew.
    if (!event->spontaneous())
        SetSkipTaskbar(this, true);
    QWidget::showEvent(event);
}

void TVideoWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit Closed();
}

void TVideoWindow::keyPressEvent(QKeyEvent* event)
{
    QCoreApplication::sendEvent(parentWidget(), event);
}
