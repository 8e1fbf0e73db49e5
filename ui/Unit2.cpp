#include "ui/Unit2.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Look.h"
#include "ui/WindowMove.h"

#include "words/Words.h"

#include <QKeyEvent>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    Form2 = this; // set before the window is built, as the window variables are
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(Say(words::kAboutWindowTitle));
    setFixedSize(468, 544);
    setModal(true);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(11);
    labelFont.setBold(true);

    // Created in drawing order: later ones lie above earlier ones.
    Titulo = new TImage(this, QStringLiteral("Titulo"), LoadPicture(kTitleStripPicture), true);
    Titulo->setGeometry(0, 0, 468, 21);
    Shape1 = new TShape(this, QStringLiteral("Shape1"), kMaroon);
    Shape1->setGeometry(0, 21, 468, 523);
    Cerrar = new TImage(this, QStringLiteral("Cerrar"), LoadPicture(kClosePicture), false);
    Cerrar->move(449, 2);
    Cerrar->SetButtonName(Say(words::kCloseName));
    Label2 = new TLabel(this, QStringLiteral("Label2"), Say(words::kAboutTitleText), labelFont,
                        Qt::white);
    Label2->move(5, 3);
    Image1 = new TImage(this, QStringLiteral("Image1"), LoadPicture(kBannerPicture), true);
    Image1->setGeometry(3, 484, 462, 55);

    Memo1 = new TMemo(this, QStringLiteral("Memo1"), font, true, false);
    Memo1->setGeometry(5, 25, 455, 392);
    Memo1->setPlainText(Say(words::JoinLines(words::kAboutLines, "\n")));
    Memo2 = new TMemo(this, QStringLiteral("Memo2"), font, true, false);
    Memo2->setGeometry(5, 424, 455, 53);
    Memo2->setPlainText(Say(words::JoinLines(words::kSampleLines, "\n")));
    Memo1->setAccessibleName(Say(words::kAboutTextName));
    Memo2->setAccessibleName(Say(words::kSampleName));
    setTabOrder(Memo1, Memo2);
    setTabOrder(Memo2, Memo1);

    OnEvent(Titulo, &TImage::MouseDown, this, &TForm2::TituloMouseDown);
    OnEvent(Label2, &TLabel::MouseDown, this, &TForm2::Label2MouseDown);
    OnEvent(Cerrar, &TImage::Click, this, &TForm2::CerrarClick);
}

void TForm2::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        // Placed as the main window is the first time only; later showings keep
        // the place it was hidden at. The focus starts in the About text.
        shownBefore_ = true;
        move(FirstPlace(size()));
        setAttribute(Qt::WA_Moved);
        Memo1->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // No default or cancel button: Enter and Esc leave the window open.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// A press on the title strip moves the window with the pointer.
void TForm2::TituloMouseDown() {
    StartWindowMove(this);
}

// The same for the title text.
void TForm2::Label2MouseDown() {
    StartWindowMove(this);
}

// Hides the About window; it keeps its place for the next showing.
void TForm2::CerrarClick() {
    Form2->reject();
}
