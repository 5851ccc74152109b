// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The main window's face, in window coordinates: the window places its
// controls here and cuts its region by the outline, and the skin tool paints
// the face, the fields behind the controls and each pressed picture to the
// same figures.

inline constexpr QSize FaceWindowSize(400, 119);
// The pictures size themselves to what the skin tool draws at these sizes;
// the face's last row lies below the window and is never seen.
inline constexpr QRect FacePicture(0, 0, 400, 120);
// The About picture waits below the window until About lays it over the
// face, and is put further out of the way when About is released.
inline constexpr QRect AboutPicture(0, 192, 400, 120);
inline constexpr int AboutPictureAwayTop = 500;

// A rectangle with rounded corners, the corners ellipses of the given size.
inline constexpr QRect FaceOutline(2, 2, 396, 116);
inline constexpr int FaceCornerSize = 20;

// The band by which the window is dragged, strictly between x 11 and 360 and
// y 7 and 20; it takes a press on the window buttons' top rows too.
inline constexpr QRect FaceDragBand(QPoint(12, 8), QPoint(359, 19));

// The displays lie on dark fields of the skin, the position bar on its deck.
inline constexpr QRect TrackDisplay(24, 60, 129, 13);
inline constexpr QRect PositionDisplay(170, 60, 65, 13);
inline constexpr QRect PositionBar(16, 17, 305, 25);
// Below the client area and outside the outline: never seen, never clicked,
// only its keys reach it.
inline constexpr QRect PlayerControl(16, 144, 253, 30);

// The symbol the skin paints on a button.
enum class TFaceGlyph { None, Minimize, About, Exit, Play, Stop, Prev, Next, Repeat };

struct TFaceButton {
    // The pressed picture's name; the skin writes it as <picture>.png and the
    // window reads it from :/skin/<picture>.png.
    const char* picture;
    QRect rect;
    // What the button is called: screen readers read it, the window buttons
    // show it as their tool tip, a captioned button carries it on its face.
    const char* hint;
    TFaceGlyph glyph;
    bool captioned;
    // Margin the skin leaves bare, as some neighbouring buttons overlap by a
    // pixel or two.
    int inset;
};

inline constexpr TFaceButton MinimizeButton{
    "minimize_down", {322, 15, 23, 27}, "Minimize", TFaceGlyph::Minimize, false, 1};
inline constexpr TFaceButton AboutButton{
    "about_down", {345, 15, 20, 27}, "About", TFaceGlyph::About, false, 1};
inline constexpr TFaceButton ExitButton{
    "exit_down", {365, 16, 20, 27}, "Exit", TFaceGlyph::Exit, false, 1};
inline constexpr TFaceButton PlayButton{
    "play_down", {11, 82, 68, 29}, "Play", TFaceGlyph::Play, false, 2};
inline constexpr TFaceButton StopButton{
    "stop_down", {78, 82, 66, 29}, "Stop", TFaceGlyph::Stop, false, 2};
inline constexpr TFaceButton PrevButton{
    "prev_down", {142, 82, 65, 29}, "Previous", TFaceGlyph::Prev, false, 2};
inline constexpr TFaceButton NextButton{
    "next_down", {206, 82, 65, 29}, "Next", TFaceGlyph::Next, false, 2};
inline constexpr TFaceButton RepeatButton{
    "repeat_down", {270, 82, 117, 29}, "Repeat", TFaceGlyph::Repeat, true, 2};
inline constexpr TFaceButton OpenButton{
    "open_down", {249, 52, 69, 28}, "Open", TFaceGlyph::None, true, 2};
inline constexpr TFaceButton PlayListButton{
    "playlist_down", {317, 52, 70, 28}, "PlayList", TFaceGlyph::None, true, 2};

// In the window's stacking order, which the skin paints them in.
inline constexpr const TFaceButton* FaceButtons[] = {
    &MinimizeButton, &AboutButton, &ExitButton,   &PlayButton, &StopButton,
    &PrevButton,     &NextButton,  &RepeatButton, &OpenButton, &PlayListButton,
};
