#include "ui/Unit1.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Look.h"
#include "ui/Unit2.h"
#include "ui/WindowMove.h"

#include "cipher/Wipe.h"
#include "message/Errors.h"
#include "message/Files.h"
#include "message/Message.h"
#include "message/Text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

TForm1* Form1 = nullptr;

const QString TForm1::kWindowTitle = QStringLiteral(
    "Sigilano                       Encriptación de Texto Segura - [Estandard AES - 256] "
    "Criptografía Simétrica");
const QString TForm1::kTitleText = QStringLiteral("Sigilano v1.0  -  Encriptación de Texto Seguro "
                                                  "- [Estandard AES - 256] Criptografía Simétrica");
const QString TForm1::kCreditsText =
    QStringLiteral("Diseño y programación: equipo de desarrollo de Sigilano - Diciembre de 2026"
                   "                    "
                   "Programa gratuito, de libre distribución");
const QString TForm1::kPasswordRequired =
    QStringLiteral("Se requiere de un password para continuar");
const QString TForm1::kLoadCancelled = QStringLiteral("Error al cargar el archivo");
const QString TForm1::kSaveCancelled = QStringLiteral("Error al guardar el archivo");

namespace {

const QString kPasswordHint =
    QStringLiteral("El password de Cifrado/Descifrado debera ser siempre el mismo");
const QString kMemoHint =
    QStringLiteral("Escribe cualquier mensaje en esta área y oprime el botón de cifrado/descifrado "
                   "para realizar la acción seleccionada");

QFont Tahoma(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The words for a character the 8-bit set lacks, naming where it stands.
QString RefusalText(const sigilano::EEncodingError& error) {
    const char32_t character = error.CodePoint();
    if (character == 0)
        return QStringLiteral("El texto no es UTF-8 válido (línea %1, columna %2)")
            .arg(error.Line())
            .arg(error.Column());
    return QStringLiteral("El carácter «%1» (U+%2) de la línea %3, columna %4 no existe en el "
                          "juego de caracteres de 8 bits (Windows-1252)")
        .arg(QString::fromUcs4(&character, 1),
             QString::number(static_cast<uint>(character), 16).toUpper().rightJustified(4, '0'))
        .arg(error.Line())
        .arg(error.Column());
}

// The memo's text as 8-bit bytes, or nothing after telling the user which
// character stands in the way.
std::optional<std::string> MemoText8(const TMemo* memo) {
    try {
        return memo->Text8();
    } catch (const sigilano::EEncodingError& error) {
        ShowInformationBox(
            RefusalText(error) +
            QStringLiteral(".\n\nCambie o quite ese carácter y vuelva a intentarlo."));
        return std::nullopt;
    }
}

// The password as 8-bit bytes. The refusal names no character of it: a
// password is never shown.
std::optional<std::string> Password8(const QString& password) {
    try {
        return sigilano::Utf16ToAnsi(
            std::u16string_view(reinterpret_cast<const char16_t*>(password.utf16()),
                                static_cast<std::size_t>(password.size())));
    } catch (const sigilano::EEncodingError&) {
        ShowInformationBox(QStringLiteral(
            "El password tiene un carácter que no existe en el juego de caracteres de 8 bits "
            "(Windows-1252). Cámbielo para continuar."));
        return std::nullopt;
    }
}

} // namespace

std::string LoadMemoFile(const QString& path) {
    return sigilano::NormalizeLineBreaks(
        sigilano::FileTextToAnsi(sigilano::ReadFileBytes(QFile::encodeName(path).toStdString())));
}

void SaveMemoFile(const QString& path, std::string_view text) {
    sigilano::ReplaceFile(QFile::encodeName(path).toStdString(), text);
}

TForm1::TForm1() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    Form1 = this; // set before the window is built, as the window variables are
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kWindowTitle);
    setFixedSize(798, 656);
    setFont(Tahoma(11));
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    const QPixmap strip = LoadPicture(kTitleStripPicture);

    // Created in stacking order: later ones lie above earlier ones.
    Status = new TImage(this, QStringLiteral("Status"), strip, true);
    Status->setGeometry(0, 638, 798, 18);
    Titulo = new TImage(this, QStringLiteral("Titulo"), strip, true);
    Titulo->setGeometry(0, 0, 798, 21);
    Minimizar = new TImage(this, QStringLiteral("Minimizar"), LoadPicture(kMinimisePicture), false);
    Minimizar->move(759, 2);
    Cerrar = new TImage(this, QStringLiteral("Cerrar"), LoadPicture(kClosePicture), false);
    Cerrar->move(777, 2);
    Minimizar->SetButtonName(QStringLiteral("Minimizar"));
    Cerrar->SetButtonName(QStringLiteral("Cerrar"));
    Label2 = new TLabel(this, QStringLiteral("Label2"), kTitleText, Tahoma(11, true), Qt::white);
    Label2->move(4, 3);
    Shape1 = new TShape(this, QStringLiteral("Shape1"), kMaroon);
    Shape1->setGeometry(0, 21, 798, 617);
    Label1 = new TLabel(this, QStringLiteral("Label1"), kCreditsText, Tahoma(11, true), Qt::white);
    Label1->move(3, 639);

    Panel2 = new TPanel(this, QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 21, 798, 617);
    Panel1 = new TPanel(Panel2, QStringLiteral("Panel1"));
    Panel1->setGeometry(602, 0, 196, 617);
    Image1 = new TImage(Panel1, QStringLiteral("Image1"), LoadPicture(kEmblemPicture), true);
    Image1->setGeometry(16, 464, 161, 145);
    GroupBox1 = new QGroupBox(QStringLiteral(" Password - Cifrado/Descifrado "), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 3, 183, 45);
    TPassword = new TEdit(GroupBox1, QStringLiteral("TPassword"));
    TPassword->setGeometry(7, 16, 168, TPassword->sizeHint().height());
    TPassword->setToolTip(kPasswordHint);
    TPassword->setAccessibleName(QStringLiteral("Password"));

    struct ButtonRow {
        TBitBtn** button;
        const char* name;
        QString caption;
        const QString& glyph;
        int top;
    } rows[] = {
        {&BitBtn1, "BitBtn1", QStringLiteral("&Encriptar Mensaje"), kEncryptGlyph, 53},
        {&BitBtn2, "BitBtn2", QStringLiteral("&DesEncriptar Mensaje"), kDecryptGlyph, 134},
        {&BitBtn3, "BitBtn3", QStringLiteral("&Abrir Archivo Encriptado"), kOpenGlyph, 215},
        {&BitBtn4, "BitBtn4", QStringLiteral("&Guardar Archivo Encriptado"), kSaveGlyph, 297},
        {&BitBtn5, "BitBtn5", QStringLiteral("&Información del Programa"), kAboutGlyph, 378},
    };
    for (const ButtonRow& row : rows) {
        *row.button =
            new TBitBtn(Panel1, QString::fromLatin1(row.name), row.caption, LoadPicture(row.glyph));
        (*row.button)->setGeometry(7, row.top, 181, 77);
        (*row.button)->setFont(Tahoma(11, true));
    }

    Texto = new TMemo(Panel2, QStringLiteral("Texto"), Tahoma(13), false, true);
    Texto->setGeometry(3, 2, 599, 612);
    Texto->setToolTip(kMemoHint);
    Texto->setAccessibleName(QStringLiteral("Mensaje"));

    setTabOrder(TPassword, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
    setTabOrder(BitBtn4, BitBtn5);
    setTabOrder(BitBtn5, Texto);

    // Built when first asked for: nothing lists a folder before then.
    OpenDialog1 = new TFileDialog(this, QStringLiteral("OpenDialog1"), QFileDialog::AcceptOpen);
    SaveDialog1 = new TFileDialog(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave);

    OnEvent(Titulo, &TImage::MouseDown, this, &TForm1::TituloMouseDown);
    OnEvent(Label2, &TLabel::MouseDown, this, &TForm1::Label2MouseDown);
    OnEvent(Label1, &TLabel::MouseDown, this, &TForm1::Label2MouseDown);
    OnEvent(Minimizar, &TImage::Click, this, &TForm1::MinimizarClick);
    OnEvent(Cerrar, &TImage::Click, this, &TForm1::CerrarClick);
    OnEvent(BitBtn1, &TBitBtn::clicked, this, &TForm1::BitBtn1Click);
    OnEvent(BitBtn2, &TBitBtn::clicked, this, &TForm1::BitBtn2Click);
    OnEvent(BitBtn3, &TBitBtn::clicked, this, &TForm1::BitBtn3Click);
    OnEvent(BitBtn4, &TBitBtn::clicked, this, &TForm1::BitBtn4Click);
    OnEvent(BitBtn5, &TBitBtn::clicked, this, &TForm1::BitBtn5Click);
    // Queued: the drop ends before the file is read or a box shows.
    connect(
        Texto, &TMemo::FileDropped, this,
        [this](const QString& path) { Dispatch([this, path] { TextoFileDrop(path); }); },
        Qt::QueuedConnection);
}

void TForm1::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        move(CentredOnDesktop(size()));
        TPassword->setFocus(Qt::OtherFocusReason);
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The main window's close ends the program, unasked; nothing is saved.
    event->accept();
    QCoreApplication::quit();
}

void TForm1::TituloMouseDown() {
    StartWindowMove(this);
}

void TForm1::Label2MouseDown() {
    StartWindowMove(this);
}

void TForm1::MinimizarClick() {
    if (!isMinimized()) showMinimized();
}

void TForm1::CerrarClick() {
    Form1->close();
}

void TForm1::TransformMemo(std::string (*operation)(std::string_view, std::string_view)) {
    if (TPassword->text().isEmpty()) {
        ShowInformationBox(kPasswordRequired);
        TPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    BusyCursor busy;
    const std::optional<std::string> text = MemoText8(Texto);
    if (!text) return;
    std::optional<std::string> password = Password8(TPassword->text());
    if (!password) return;

    AES::WipeGuard guard(*password);
    const std::string result = operation(*text, *password);
    if (result != *text) Texto->SetText8(result);
}

void TForm1::BitBtn1Click() {
    TransformMemo(&sigilano::EncryptMessage);
}

// The memo holds the text up to its first NUL; that is all it is asked for.
void TForm1::BitBtn2Click() {
    TransformMemo(&sigilano::DecryptMessageText);
}

void TForm1::BitBtn3Click() {
    const QString path = OpenDialog1->Execute();
    if (path.isEmpty()) {
        ShowInformationBox(kLoadCancelled);
        return;
    }
    LoadFile(path);
}

void TForm1::OpenFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    OpenDialog1->SetFileName(full);
    SaveDialog1->SetFileName(full);
    LoadFile(full);
}

void TForm1::TextoFileDrop(const QString& path) {
    OpenFile(path);
}

void TForm1::LoadFile(const QString& path) {
    BusyCursor busy;
    std::string text;
    try {
        text = LoadMemoFile(path);
    } catch (const sigilano::EEncodingError& error) {
        ShowInformationBox(RefusalText(error) +
                           QStringLiteral(".\n\nEl archivo no se ha cargado."));
        return;
    }
    // An unchanged text is left alone (with its cursor and undo history);
    // a memo holding a character the 8-bit set lacks differs from any file.
    std::optional<std::string> current;
    try {
        current = Texto->Text8();
    } catch (const sigilano::EEncodingError&) {
    }
    if (current && sigilano::CutAtNul(text) == *current) return;
    try {
        Texto->SetText8(text);
    } catch (const std::bad_alloc&) {
        throw sigilano::EInvalidOperation("Text exceeds memo capacity");
    }
}

void TForm1::BitBtn4Click() {
    const QString path = SaveDialog1->Execute();
    if (path.isEmpty()) {
        ShowInformationBox(kSaveCancelled);
        return;
    }
    BusyCursor busy;
    const std::optional<std::string> text = MemoText8(Texto);
    if (!text) return;
    SaveMemoFile(path, *text);
}

void TForm1::BitBtn5Click() {
    Form2->exec();
    activateWindow();
}
