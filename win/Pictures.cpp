/*
 * Loads the windows' pictures from the program's own module and draws them. Bitmaps are used as
 * stored or scaled once with halftone smoothing, and JPEG data is decoded through WIC into a
 * top-down 32-bit DIB section. Each loader gives the caller a new bitmap to delete, or null on
 * failure. DrawPicture stretches a bitmap into a rectangle, and LowerLeftColour reads the pixel
 * that serves as a transparency key.
 */
#include "win/Pictures.h"

#include <wincodec.h>

namespace {

// Releases its one COM pointer when the holder leaves scope, so each early return in
// LoadJpegPicture frees what was already created; operator& hands the creating call the inner
// pointer without releasing one already held, so each holder is filled once.
template <typename T> class Com {
public:
    ~Com() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    T* p = nullptr;
};

} // namespace

// A size of 0 x 0 keeps the resource's own size.
HBITMAP LoadBitmapPicture(const wchar_t* name) {
    return static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HBITMAP LoadScaledPicture(const std::wstring& name, int width, int height, bool twiceSize) {
    // For example, "TITULO" with twiceSize loads "TITULO2X".
    const HBITMAP source = LoadBitmapPicture((twiceSize ? name + L"2X" : name).c_str());
    if (!source) return nullptr;
    BITMAP info{};
    ::GetObjectW(source, sizeof info, &info);
    // At the asked size the loaded bitmap itself is returned; otherwise it is deleted once copied,
    // so the caller always owns exactly one bitmap.
    if (info.bmWidth == width && info.bmHeight == height) return source;
    // Scaled once, here, with the system's smoothing.
    const HDC screen = ::GetDC(nullptr);
    // Made compatible with the screen rather than a memory DC, which would give a monochrome
    // bitmap.
    const HBITMAP scaled = ::CreateCompatibleBitmap(screen, width, height);
    const HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // Both bitmaps go back out of their DCs before the DCs and the source are deleted; the brush
    // origin is reset after choosing HALFTONE, as that mode requires.
    const HGDIOBJ oldFrom = ::SelectObject(from, source), oldTo = ::SelectObject(to, scaled);
    ::SetStretchBltMode(to, HALFTONE);
    ::SetBrushOrgEx(to, 0, 0, nullptr);
    ::StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    ::DeleteObject(source);
    return scaled;
}

HBITMAP LoadJpegPicture(const wchar_t* name, int width, int height) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, name, MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found) return nullptr;
    // The resource's memory stays with the module and is never freed here; the stream reads
    // straight from it.
    const auto* bytes = static_cast<BYTE*>(::LockResource(::LoadResource(module, found)));
    const DWORD size = ::SizeofResource(module, found);

    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICBitmapScaler> scaler;
    Com<IWICFormatConverter> converter;
    // The chain stops at the first failing call; the scaler ignores proportions, and the
    // converter's BGR layout matches the 32-bit DIB below.
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(frame.p, static_cast<UINT>(width), static_cast<UINT>(height),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(scaler.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                     nullptr, 0, WICBitmapPaletteTypeCustom)))
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first, as WIC gives them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap) return nullptr;
    // Rows of 32-bit pixels need no padding: width 120 gives 480 bytes a row and 480 x height in
    // all.
    const UINT stride = static_cast<UINT>(width) * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height),
                                     static_cast<BYTE*>(pixels)))) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// A null picture draws nothing; COLORONCOLOR drops pixels rather than blending them.
void DrawPicture(HDC dc, HBITMAP picture, const RECT& target) {
    if (!picture) return;
    BITMAP info{};
    ::GetObjectW(picture, sizeof info, &info);
    const HDC source = ::CreateCompatibleDC(dc);
    const HGDIOBJ old = ::SelectObject(source, picture);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

COLORREF LowerLeftColour(HBITMAP picture) {
    BITMAP info{};
    ::GetObjectW(picture, sizeof info, &info);
    const HDC source = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(source, picture);
    // Rows count from the top, so a 48-pixel-high glyph is read at row 47.
    const COLORREF colour = ::GetPixel(source, 0, info.bmHeight - 1);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return colour;
}
