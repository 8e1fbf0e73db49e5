#include "ui/Unit1.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Look.h"
#include "ui/Unit2.h"
#include "ui/WindowMove.h"

#include "memo/Memo.h"
#include "words/Words.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>

#include <QFile>

TForm1* Form1 = nullptr;

namespace {

QFont Tahoma(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The memo's text read for a step; the copy of it Qt makes goes at once.
// The document's raw text keeps no-break spaces as they are (toPlainText
// would make them spaces) and separates paragraphs with U+2029.
memo::MemoBytes ReadMemo(const TMemo* control) {
    // The control's text without the breaks it makes in a long line itself.
    return memo::ReadMemo({Utf16(control->RawText()), sigilano::LineEnds::Translate});
}

} // namespace

TForm1::TForm1() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    Form1 = this; // set before the window is built, as the window variables are
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Say(words::kMainWindowTitle));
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
    Minimizar->SetButtonName(Say(words::kMinimiseName));
    Cerrar->SetButtonName(Say(words::kCloseName));
    Label2 = new TLabel(this, QStringLiteral("Label2"), Say(words::kTitleText), Tahoma(11, true),
                        Qt::white);
    Label2->move(4, 3);
    Shape1 = new TShape(this, QStringLiteral("Shape1"), kMaroon);
    Shape1->setGeometry(0, 21, 798, 617);
    Label1 = new TLabel(this, QStringLiteral("Label1"), Say(words::kCreditsText), Tahoma(11, true),
                        Qt::white);
    Label1->move(3, 639);

    Panel2 = new TPanel(this, QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 21, 798, 617);
    Panel1 = new TPanel(Panel2, QStringLiteral("Panel1"));
    Panel1->setGeometry(602, 0, 196, 617);
    Image1 = new TImage(Panel1, QStringLiteral("Image1"), LoadPicture(kEmblemPicture), true);
    Image1->setGeometry(16, 464, 161, 145);
    GroupBox1 = new QGroupBox(Say(words::kPasswordGroup), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 3, 183, 45);
    TPassword = new TEdit(GroupBox1, QStringLiteral("TPassword"));
    TPassword->setGeometry(7, 16, 168, TPassword->sizeHint().height());
    TPassword->setToolTip(Say(words::kPasswordHint));
    TPassword->setAccessibleName(Say(words::kPasswordName));

    struct ButtonRow {
        TBitBtn** button;
        const char* name;
        std::string_view caption;
        const QString& glyph;
        int top;
    } rows[] = {
        {&BitBtn1, "BitBtn1", words::kEncryptCaption, kEncryptGlyph, 53},
        {&BitBtn2, "BitBtn2", words::kDecryptCaption, kDecryptGlyph, 134},
        {&BitBtn3, "BitBtn3", words::kOpenCaption, kOpenGlyph, 215},
        {&BitBtn4, "BitBtn4", words::kSaveCaption, kSaveGlyph, 297},
        {&BitBtn5, "BitBtn5", words::kAboutCaption, kAboutGlyph, 378},
    };
    for (const ButtonRow& row : rows) {
        *row.button = new TBitBtn(Panel1, QString::fromLatin1(row.name), Say(row.caption),
                                  LoadPicture(row.glyph));
        (*row.button)->setGeometry(7, row.top, 181, 77);
        (*row.button)->setFont(Tahoma(11, true));
    }

    Texto = new TMemo(Panel2, QStringLiteral("Texto"), Tahoma(13), false, true);
    Texto->setGeometry(3, 2, 599, 612);
    Texto->setToolTip(Say(words::kMemoHint));
    Texto->setAccessibleName(Say(words::kMemoName));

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
        move(FirstPlace(size()));
        TPassword->setFocus(Qt::OtherFocusReason);
        // The window takes the keyboard as it first shows. A window manager
        // would give it; without one nothing does, and until a click the
        // keys reach the password field with no window active, so that
        // Alt with an access key typed its letter instead of pressing the
        // button.
        activateWindow();
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The main window's close ends the program, unasked; nothing is saved.
    event->accept();
    QCoreApplication::quit();
}

// A press on the title strip moves the window with the pointer.
void TForm1::TituloMouseDown() {
    StartWindowMove(this);
}

// The same for the title text (Label2) and the credits text (Label1).
void TForm1::Label2MouseDown() {
    StartWindowMove(this);
}

// Minimises the program to its taskbar entry.
void TForm1::MinimizarClick() {
    if (!isMinimized()) showMinimized();
}

// Closes the main window, which ends the program.
void TForm1::CerrarClick() {
    Form1->close();
}

void TForm1::RunStep(const std::function<memo::Outcome()>& step) {
    memo::Outcome outcome;
    {
        BusyCursor busy;
        outcome = step();
        if (outcome.kind == memo::Outcome::Kind::NewText)
            memo::SetMemoText(outcome.text, [&](const std::string& text) {
                Texto->SetText8(text, outcome.undoable);
                return true;
            });
    }
    if (outcome.kind == memo::Outcome::Kind::Refused) {
        ShowInformationBox(Say(outcome.text));
        if (outcome.focusPassword) TPassword->setFocus(Qt::OtherFocusReason);
    }
}

// Encrypts the memo's text in place.
void TForm1::BitBtn1Click() {
    // The field's own text, shared: no copy of the password is made here.
    const QString password = TPassword->text();
    RunStep([&] { return memo::Encrypt(ReadMemo(Texto), Utf16(password)); });
}

// Decrypts the armoured text in the memo in place.
void TForm1::BitBtn2Click() {
    const QString password = TPassword->text();
    RunStep([&] { return memo::Decrypt(ReadMemo(Texto), Utf16(password)); });
}

// Asks for a file and loads it into the memo.
void TForm1::BitBtn3Click() {
    const QString path = OpenDialog1->Execute();
    if (path.isEmpty()) {
        ShowInformationBox(Say(words::kLoadCancelled));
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

// A file dropped on the memo loads as a file opened with the program.
void TForm1::TextoFileDrop(const QString& path) {
    OpenFile(path);
}

void TForm1::LoadFile(const QString& path) {
    RunStep([&] { return memo::Load(QFile::encodeName(path).toStdString(), ReadMemo(Texto)); });
}

// Asks for a file name and saves the memo's text there.
void TForm1::BitBtn4Click() {
    const QString path = SaveDialog1->Execute();
    if (path.isEmpty()) {
        ShowInformationBox(Say(words::kSaveCancelled));
        return;
    }
    RunStep([&] { return memo::Save(QFile::encodeName(path).toStdString(), ReadMemo(Texto)); });
}

// Shows the About window.
void TForm1::BitBtn5Click() {
    Form2->exec();
    activateWindow();
}
