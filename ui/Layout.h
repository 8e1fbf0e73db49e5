// The windows' controls placed from their table (layout/Windows.h): its
// fonts, pictures and places in Qt's terms.
#pragma once

#include "layout/Windows.h"

#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

// The control's name, as its object name.
QString Name(const layout::Control& control);
// A font of the table: its face at its pixel height.
QFont FontOf(const layout::Font& font);
// The control's picture, from the program's resources.
QPixmap PictureOf(const layout::Control& control);
// Moves `widget` to the control's place in its parent; `sized` also gives
// it the control's size (else it keeps its own: a label's, a picture's).
void Place(QWidget* widget, const layout::Window& window, const layout::Control& control,
           bool sized = true);
// The tab order of the window's controls, found among `form`'s children by
// their names.
void SetTabOrder(QWidget* form, const layout::Window& window);
