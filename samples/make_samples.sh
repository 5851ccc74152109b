#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the player's sample files into this folder: a short MIDI tune, a wave
# audio chord, and short AVI and MPEG clips of GStreamer's test picture.
# Everything is made here, so the samples are the project's own.
set -euo pipefail
cd "$(dirname "$0")"

# --- tune.mid: the opening of "Ode to Joy" on a piano, as a format-0 file.
# One quarter note is 480 ticks (0x83 0x60 as a variable-length delta).
melody=(64 64 65 67 67 65 64 62 60 60 62 64 64 62 62)
track='\x00\xc0\x00'                      # piano on channel 1
for note in "${melody[@]}"; do
  hex=$(printf '%02x' "$note")
  track+="\\x00\\x90\\x$hex\\x60"          # note on at once
  track+="\\x83\\x60\\x80\\x$hex\\x00"     # note off a quarter later
done
track+='\x00\xff\x2f\x00'                 # end of track
length=$(printf "$track" | wc -c)
{
  printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
  printf 'MTrk'
  printf "\\x$(printf '%02x' $((length >> 24 & 255)))\\x$(printf '%02x' $((length >> 16 & 255)))"
  printf "\\x$(printf '%02x' $((length >> 8 & 255)))\\x$(printf '%02x' $((length & 255)))"
  printf "$track"
} >tune.mid

# --- chord.wav: three seconds of an A major chord, 22.05 kHz mono.
gst-launch-1.0 -q \
  audiotestsrc freq=440 volume=0.2 num-buffers=150 samplesperbuffer=441 ! mix. \
  audiotestsrc freq=554.37 volume=0.2 num-buffers=150 samplesperbuffer=441 ! mix. \
  audiotestsrc freq=659.25 volume=0.2 num-buffers=150 samplesperbuffer=441 ! mix. \
  audiomixer name=mix ! audioconvert ! audioresample ! \
  audio/x-raw,format=S16LE,rate=22050,channels=1 ! wavenc ! filesink location=chord.wav

# --- bars.avi: two seconds of colour bars with a tone, Motion JPEG and PCM.
gst-launch-1.0 -q \
  videotestsrc pattern=smpte num-buffers=30 ! video/x-raw,width=160,height=120,framerate=15/1 ! \
  jpegenc quality=60 ! mux. \
  audiotestsrc freq=330 volume=0.2 num-buffers=40 samplesperbuffer=1102 ! \
  audio/x-raw,format=S16LE,rate=22050,channels=1 ! mux. \
  avimux name=mux ! filesink location=bars.avi

# --- ball.mpg: two seconds of a moving ball, MPEG-1 video in a program stream.
gst-launch-1.0 -q \
  videotestsrc pattern=ball num-buffers=50 ! video/x-raw,width=160,height=120,framerate=25/1 ! \
  mpeg2enc format=0 ! mpegpsmux ! filesink location=ball.mpg
