#pragma once

#include <QRect>

// The main window's face, in window coordinates: the window cuts its region
// by the outline and places its picture buttons here, and the skin tool
// paints the face and each pressed picture to the same figures.

// A rectangle with rounded corners, the corners ellipses of the given size.
inline constexpr QRect FaceOutline(2, 2, 396, 116);
inline constexpr int FaceCornerSize = 20;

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

// skin/CMakeLists.txt finds the pressed pictures to draw by the picture's
// name that opens each button's definition.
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
