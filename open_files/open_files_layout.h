// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The Open Files window, in window coordinates: the window places its
// controls here and cuts its region by the outline, and the skin tool paints
// the face, the panel under the lists and the strips behind the buttons to
// the same figures.

inline constexpr QSize OpenFilesWindowSize(484, 311);
// The picture sizes itself to what the skin tool draws at this size, a
// column narrower than the window.
inline constexpr QRect OpenFilesPicture(0, 0, 483, 311);

// The outline, joined in order and filled by the winding rule: the corners cut in
// small steps, and a step down in the top edge at the right.
inline constexpr QPoint OpenFilesOutline[] = {
    {10, 2},    {9, 3},     {8, 3},     {7, 4},     {6, 5},     {5, 6},     {4, 7},
    {4, 8},     {4, 9},     {3, 10},    {3, 301},   {4, 302},   {4, 303},   {5, 304},
    {6, 305},   {7, 306},   {8, 307},   {9, 308},   {10, 309},  {11, 310},  {471, 310},
    {472, 309}, {473, 308}, {474, 307}, {475, 306}, {476, 305}, {477, 304}, {478, 303},
    {478, 302}, {479, 301}, {479, 17},  {478, 16},  {478, 15},  {477, 14},  {476, 13},
    {475, 12},  {474, 11},  {473, 10},  {472, 10},  {471, 9},   {312, 9},   {311, 8},
    {310, 8},   {309, 7},   {308, 6},   {307, 5},   {306, 4},   {305, 3},   {304, 2},
};

// The band along the top by which the window is dragged, strictly between
// x 11 and 500 and y 7 and 50: it runs on past the window's right edge. The
// title lies in it and drags; the file-type box keeps the mouse.
inline constexpr QRect OpenFilesDragBand(QPoint(12, 8), QPoint(499, 49));

inline constexpr QRect TitleLabel(16, 14, 61, 13);

// The LED buttons along the bottom: OK and Cancel on the left, the four that
// edit the play list on the right.
struct TOpenFilesButton {
    const char* caption;
    QRect rect;
    bool bold;
};
inline constexpr TOpenFilesButton CancelButton{"Cancel", {90, 285, 62, 15}, true};
inline constexpr TOpenFilesButton OkButton{"OK", {16, 285, 62, 15}, true};
inline constexpr TOpenFilesButton AddButton{"Add", {192, 285, 55, 15}, false};
inline constexpr TOpenFilesButton DeleteButton{"Delete", {256, 285, 57, 15}, false};
inline constexpr TOpenFilesButton AddAllButton{"Add All", {328, 285, 59, 15}, false};
inline constexpr TOpenFilesButton ClearButton{"Clear", {392, 285, 55, 15}, false};

inline constexpr QRect PlayListBox(226, 200, 241, 73);
inline constexpr QRect FileTypeBox(96, 10, 169, 21);
inline constexpr QRect FolderTree(16, 54, 209, 220);
inline constexpr QRect FileListBox(226, 54, 241, 143);
