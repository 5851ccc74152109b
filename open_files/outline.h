#pragma once

#include <QPoint>

// The Open Files window's outline in window coordinates, joined in order and
// filled by the winding rule: the corners cut in small steps, and a step down
// in the top edge at the right. The window cuts its region by it, and the
// skin tool paints the face to it.
inline constexpr QPoint OpenFilesOutline[] = {
    {10, 2},    {9, 3},     {8, 3},     {7, 4},     {6, 5},     {5, 6},     {4, 7},
    {4, 8},     {4, 9},     {3, 10},    {3, 301},   {4, 302},   {4, 303},   {5, 304},
    {6, 305},   {7, 306},   {8, 307},   {9, 308},   {10, 309},  {11, 310},  {471, 310},
    {472, 309}, {473, 308}, {474, 307}, {475, 306}, {476, 305}, {477, 304}, {478, 303},
    {478, 302}, {479, 301}, {479, 17},  {478, 16},  {478, 15},  {477, 14},  {476, 13},
    {475, 12},  {474, 11},  {473, 10},  {472, 10},  {471, 9},   {312, 9},   {311, 8},
    {310, 8},   {309, 7},   {308, 6},   {307, 5},   {306, 4},   {305, 3},   {304, 2},
};
