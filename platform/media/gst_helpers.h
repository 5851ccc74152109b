#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <gst/gst.h>
#include <vector>

// What the devices and the video window ask of GStreamer in more than one
// place.

// Makes GStreamer and its plug-in helper library ready; the work is done once
// in the process, however often it is asked for. Every pipeline is built
// after it.
void InitGStreamer();

// The file's URI; raises EMCIDeviceError when the name is missing or names
// anything but a regular file.
QByteArray FileUri(const QString& fileName);

// A sink from its description, as gst-launch-1.0 reads one; raises
// EMCIDeviceError with GStreamer's text when it cannot.
GstElement* MakeSink(const QString& description);

// The elements of the bin and of every bin within it that are `wanted`, each
// with a reference of the caller's.
std::vector<GstElement*> FindElements(GstElement* bin,
                                      const std::function<bool(GstElement*)>& wanted);
