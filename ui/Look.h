// What the two windows share of their look: the pictures in the program's
// resources, the colours, and where a window first appears.
#pragma once

#include "layout/Windows.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

inline const QString kTitleStripPicture = QStringLiteral(":/resources/titulo.bmp");
inline const QString kMinimisePicture = QStringLiteral(":/resources/minimizar.bmp");
inline const QString kClosePicture = QStringLiteral(":/resources/cerrar.bmp");
inline const QString kEmblemPicture = QStringLiteral(":/resources/emblema.jpg");
inline const QString kBannerPicture = QStringLiteral(":/resources/banner.jpg");
inline const QString kEncryptGlyph = QStringLiteral(":/resources/encriptar.bmp");
inline const QString kDecryptGlyph = QStringLiteral(":/resources/desencriptar.bmp");
inline const QString kOpenGlyph = QStringLiteral(":/resources/abrir.bmp");
inline const QString kSaveGlyph = QStringLiteral(":/resources/guardar.bmp");
inline const QString kAboutGlyph = QStringLiteral(":/resources/informacion.bmp");
inline const QString kIconResource = QStringLiteral(":/resources/MAINICON.ico");

// The windows' colours, the table's (layout/Windows.h).
inline QColor ColourOf(const layout::Colour& colour) {
    return QColor(colour.red, colour.green, colour.blue);
}
inline const QColor kMaroon = ColourOf(layout::kMaroon);
inline const QColor kWhite = ColourOf(layout::kWhite);

// Where a window of `size` first appears (its top-left corner): centred on
// the first screen, the primary one first, whose free area (without the
// desktop's panels) holds it whole. Where none does, on the primary screen,
// centred in the direction it fits; at the top where it is too tall and at
// the right where it is too wide, so that its title strip with the close
// picture, and the buttons below its right end, are on the screen.
QPoint FirstPlace(QSize size);

// Places `window`, about to be shown, so that it stands centred on `area`
// with the frame the window manager gives it (a box on the screen, a file
// dialog over the main window).
void PlaceCentred(QWidget* window, const QRect& area);
