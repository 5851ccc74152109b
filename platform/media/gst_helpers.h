// SPDX-License-Identifier: GPL-3.0-or-later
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

// The process's limit on open files, in the user's words, when it leaves
// too few for a pipeline; empty while there is room. GStreamer short of
// files fails at whatever it was doing, a plug-in that cannot be loaded or a
// file that cannot be opened, in words that do not say why, or goes on
// without it, down to its bus's wake-ups, and plays wrong.
QString DescriptorShortage();
// Raises EMCIDeviceError with the text, or with the shortage of open files
// when there is one.
[[noreturn]] void RaiseMediaError(const QString& text);

// An element of GStreamer's, floating; raises EMCIDeviceError when it is not
// installed or its plug-in cannot be loaded.
GstElement* MakeElement(const char* factoryName);

// A sink from its description, as gst-launch-1.0 reads one; raises
// EMCIDeviceError with GStreamer's text when any part of it cannot be made.
GstElement* MakeSink(const QString& description);

// Puts the element into the bin, which takes it over, and hands it back for
// linking.
GstElement* AddElement(GstElement* bin, GstElement* element);

// The elements of the bin and of every bin within it that are `wanted`, each
// with a reference of the caller's.
std::vector<GstElement*> FindElements(GstElement* bin,
                                      const std::function<bool(GstElement*)>& wanted);
