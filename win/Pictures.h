// The windows' pictures, from the program's resources: the bitmaps as they
// are, the JPEG pictures decoded and scaled by the system's imaging
// component (WIC).
#pragma once

#include "system/windows/System.h"

#include <string>

// A bitmap resource, or null.
HBITMAP LoadBitmapPicture(const wchar_t* name);

// The bitmap resource `name` (drawn for 96 dots per inch) at `width` x
// `height`: with `twiceSize` (a display scaled past 1.5, see Scale) the
// resource drawn at twice its size ("<name>2X") is the one scaled, else
// `name` itself. Null when the resource is missing.
HBITMAP LoadScaledPicture(const std::wstring& name, int width, int height, bool twiceSize);

// A JPEG resource (RCDATA) decoded and scaled to `width` x `height` without
// keeping its proportions, as a 32-bit bitmap, or null.
HBITMAP LoadJpegPicture(const wchar_t* name, int width, int height);

// Draws `picture` into `target`, stretched to it.
void DrawPicture(HDC dc, HBITMAP picture, const RECT& target);

// The colour of a bitmap's lower left pixel.
COLORREF LowerLeftColour(HBITMAP picture);
