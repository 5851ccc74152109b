// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the start-up benchmark: a bare Qt window of the player's size
// in a program that also initialises GStreamer, and nothing else.
#include <QApplication>
#include <QWidget>

#include <gst/gst.h>

int main(int argc, char* argv[])
{
    gst_init(&argc, &argv);
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(400, 119);
    window.show();
    return application.exec();
}
