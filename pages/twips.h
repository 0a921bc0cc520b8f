#pragma once

#include <QRect>

// Page layouts are given in twips; Qt's device-independent pixels are 1/96
// inch, so 15 twips make one pixel and high-DPI scaling does the rest.
constexpr int twipsPerPixel = 15;
constexpr int px(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }
inline QRect twipsRect(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }
