// The windows' pictures, from the program's resources: the bitmaps as they
// are, the JPEG pictures decoded and scaled by the system's imaging
// component (WIC).
#pragma once

#include "message/windows/System.h"

// A bitmap resource, or null.
HBITMAP LoadBitmapPicture(const wchar_t* name);

// A JPEG resource (RCDATA) decoded and scaled to `width` x `height` without
// keeping its proportions, as a 32-bit bitmap, or null.
HBITMAP LoadJpegPicture(const wchar_t* name, int width, int height);

// Draws `picture` into `target`, stretched to it.
void DrawPicture(HDC dc, HBITMAP picture, const RECT& target);

// The colour of a bitmap's lower left pixel.
COLORREF LowerLeftColour(HBITMAP picture);
