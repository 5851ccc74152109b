// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MediaPipeline;

// A medium is the one file the user chose, and GStreamer's automatic
// plugging would follow a play list or streaming manifest in it to other
// files and to the network. Every bin that does the plugging, wherever in the
// pipeline it is made, is told to refuse that, and the pipeline is told why
// (MediaPipeline::Refuse). The guard goes with the pipeline's signal
// handlers, which are connected with the pipeline as their data.
void GuardAutoplugging(MediaPipeline& pipeline);
