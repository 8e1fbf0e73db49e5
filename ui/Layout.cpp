/*
 * Turns rows of the window table into Qt terms: names and font faces are read as Latin-1 from the
 * table's views, pictures come from the program's resources, places come from layout::InParent,
 * and the tab chain follows layout::InTabOrder.
 */
#include "ui/Layout.h"

#include "ui/Controls.h"

#include <QWidget>

QString Name(const layout::Control& control) {
    return QString::fromLatin1(control.name.data(), static_cast<qsizetype>(control.name.size()));
}

QFont FontOf(const layout::Font& font) {
    QFont made(QString::fromLatin1(font.face.data(), static_cast<qsizetype>(font.face.size())));
    made.setPixelSize(font.pixels);
    made.setBold(font.bold);
    return made;
}

QPixmap PictureOf(const layout::Control& control) {
    return LoadPicture(QStringLiteral(":/resources/") +
                       QString::fromLatin1(control.picture.data(),
                                           static_cast<qsizetype>(control.picture.size())));
}

void Place(QWidget* widget, const layout::Window& window, const layout::Control& control,
           bool sized) {
    const layout::Rect place = layout::InParent(window, control);
    // A control with no positive width or height only moves and keeps its own size, even when
    // `sized` asks for both.
    if (sized && place.width > 0 && place.height > 0)
        widget->setGeometry(place.left, place.top, place.width, place.height);
    else
        widget->move(place.left, place.top);
}

void SetTabOrder(QWidget* form, const layout::Window& window) {
    QWidget* previous = nullptr;
    layout::InTabOrder(window, [&](const layout::Control& control) {
        QWidget* widget = form->findChild<QWidget*>(Name(control));
        // A control not found among the form's children is skipped, and the next one found is
        // linked to the last one found.
        if (previous && widget) QWidget::setTabOrder(previous, widget);
        if (widget) previous = widget;
    });
}
