#include "ui/Unit2.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Look.h"
#include "ui/WindowMove.h"

#include <QKeyEvent>

TForm2* Form2 = nullptr;

const QStringList& TForm2::AboutLines() {
    // Nine lines end in one space, and line 8 has two spaces after "cifrado":
    // the text is shown exactly as it was written.
    static const QStringList lines = {
        QStringLiteral("Programación y diseño:"),
        QStringLiteral("Ing. en Sistemas, equipo de desarrollo de Sigilano"),
        QStringLiteral("Desarrollo de software y seguridad de la información"),
        QStringLiteral("www.sigilano.example "),
        QString(),
        QStringLiteral("Este programa utiliza el estándar de Advanced Encryption Standard (AES) "
                       "encriptando la "),
        QStringLiteral("información en bloques, esto también se conoce como encriptación "
                       "simétrica, con una llave de "),
        QStringLiteral("cifrado  de 256 bits (el mas alto), adoptado por el gobierno de los "
                       "Estados Unidos de Norte "),
        QStringLiteral("América como estándar de cifrado; utiliza una llave única para "
                       "cifrar/descifrar cualquier mensaje."),
        QString(),
        QStringLiteral("En estos días, es importante contar con un sistema de encriptación de "
                       "información cuando "),
        QStringLiteral("compartimos información, los servicios de transmisión de datos vía "
                       "internet que utilizamos día "),
        QStringLiteral("con día pueden ser leídos por terceros, generalmente no tiene mucha "
                       "importancia si la "),
        QStringLiteral("información es superficial o cotidiana, pero en el caso de información "
                       "confidencial es "),
        QStringLiteral("recomendable utilizar este tipo de software."),
        QString(),
        QStringLiteral("Una ves que la informacion sea encriptada, no podra ser recuperada si no "
                       "se conoce el "),
        QStringLiteral(
            "password, lo que hace de este sistema extremadamente fiable para trasmitir datos "),
        QStringLiteral("confidenciales."),
        QString(),
        QStringLiteral("Más información sobre el estándar AES"),
        QStringLiteral("https://www.sigilano.example/referencias/aes-fips-197"),
        QString(),
        QStringLiteral("Agradecimientos:"),
        QString(),
        QStringLiteral("Al autor de las bibliotecas de cifrado (gracias por sus bibliotecas tan "
                       "bien explicadas)"),
        QStringLiteral("https://www.sigilano.example/agradecimientos"),
        QString(),
        QStringLiteral("Dedicatoria:"),
        QStringLiteral("A mi familia, por su paciencia de siempre."),
    };
    return lines;
}

const QStringList& TForm2::SampleLines() {
    // A real message of 147 bytes as the program encrypts it (it is also a
    // test vector); it is shown as an example and never decrypted here.
    static const QStringList lines = {
        QStringLiteral("kwAAAB0GS2d6oyt9SYNQOkMG51lgRg8e1r+gfkHv5kQv/PiEtqH3N23poyNgXhD2"),
        QStringLiteral("wcwsDOo+xZF8REw+7fJfktB7qZ+cnKwE8d9GPliJbAKgMsE+6rvV5Dp7BfNf3f2G"),
        QStringLiteral("h24E6P5awzgdkJguq2kuoq2UnboqH2bkAwOxJ7CSDRTYR2e0hps9DRj6mAijl9bd"),
        QStringLiteral("NwIjVxiLMBZx2cICvfdewcRY7tE="),
    };
    return lines;
}

TForm2::TForm2(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    Form2 = this; // set before the window is built, as the window variables are
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Acerca del programa"));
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
    Cerrar->SetButtonName(QStringLiteral("Cerrar"));
    Label2 = new TLabel(this, QStringLiteral("Label2"), QStringLiteral("Acerca de Sigilano v1.0"),
                        labelFont, Qt::white);
    Label2->move(5, 3);
    Image1 = new TImage(this, QStringLiteral("Image1"), LoadPicture(kBannerPicture), true);
    Image1->setGeometry(3, 484, 462, 55);

    Memo1 = new TMemo(this, QStringLiteral("Memo1"), font, true, false);
    Memo1->setGeometry(5, 25, 455, 392);
    Memo1->setPlainText(AboutLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    Memo2 = new TMemo(this, QStringLiteral("Memo2"), font, true, false);
    Memo2->setGeometry(5, 424, 455, 53);
    Memo2->setPlainText(SampleLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    Memo1->setAccessibleName(QStringLiteral("Acerca del programa"));
    Memo2->setAccessibleName(QStringLiteral("Mensaje encriptado de ejemplo"));
    setTabOrder(Memo1, Memo2);
    setTabOrder(Memo2, Memo1);

    OnEvent(Titulo, &TImage::MouseDown, this, &TForm2::TituloMouseDown);
    OnEvent(Label2, &TLabel::MouseDown, this, &TForm2::Label2MouseDown);
    OnEvent(Cerrar, &TImage::Click, this, &TForm2::CerrarClick);
}

void TForm2::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        // Centred on the desktop the first time only; later showings keep
        // the place it was hidden at. The focus starts in the About text.
        shownBefore_ = true;
        move(CentredOnDesktop(size()));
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

void TForm2::TituloMouseDown() {
    StartWindowMove(this);
}

void TForm2::Label2MouseDown() {
    StartWindowMove(this);
}

void TForm2::CerrarClick() {
    Form2->reject();
}
