#include "ui/Unit1.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Layout.h"
#include "ui/Look.h"
#include "ui/Unit2.h"
#include "ui/WindowMove.h"

#include "layout/Windows.h"
#include "memo/Memo.h"
#include "memo/Step.h"
#include "words/Words.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>

#include <QFile>

#include <stdexcept>

TForm1* Form1 = nullptr;

namespace {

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
    const layout::Window& form = layout::kForm1;
    const auto row = [&](std::string_view name) -> const layout::Control& {
        return layout::Find(form, name);
    };
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Say(words::kMainWindowTitle));
    setFixedSize(form.place.width, form.place.height);
    setFont(FontOf(form.font));
    QPalette background = palette();
    background.setColor(QPalette::Window, kWhite);
    setPalette(background);
    setAutoFillBackground(true);

    const auto image = [&](QWidget* parent, std::string_view name, bool stretch) {
        const layout::Control& control = row(name);
        auto* made = new TImage(parent, Name(control), PictureOf(control), stretch);
        Place(made, form, control, stretch);
        if (!control.reader.empty()) made->SetButtonName(Say(control.reader));
        return made;
    };
    const auto label = [&](std::string_view name) {
        const layout::Control& control = row(name);
        auto* made =
            new TLabel(this, Name(control), Say(control.caption), FontOf(control.font), kWhite);
        Place(made, form, control, false);
        return made;
    };

    // Created in stacking order: later ones lie above earlier ones.
    Status = image(this, "Status", true);
    Titulo = image(this, "Titulo", true);
    Minimizar = image(this, "Minimizar", false);
    Cerrar = image(this, "Cerrar", false);
    Label2 = label("Label2");
    Shape1 = new TShape(this, QStringLiteral("Shape1"), kMaroon);
    Place(Shape1, form, row("Shape1"));
    Label1 = label("Label1");

    Panel2 = new TPanel(this, QStringLiteral("Panel2"));
    Place(Panel2, form, row("Panel2"));
    Panel1 = new TPanel(Panel2, QStringLiteral("Panel1"));
    Place(Panel1, form, row("Panel1"));
    Image1 = image(Panel1, "Image1", true);
    GroupBox1 = new QGroupBox(Say(row("GroupBox1").caption), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Place(GroupBox1, form, row("GroupBox1"));
    const layout::Control& password = row("TPassword");
    TPassword = new TEdit(GroupBox1, Name(password));
    // The field takes the height its style gives it.
    const layout::Rect field = layout::InParent(form, password);
    TPassword->setGeometry(field.left, field.top, field.width, TPassword->sizeHint().height());
    TPassword->setToolTip(Say(password.hint));
    TPassword->setAccessibleName(Say(password.reader));

    const std::pair<std::string_view, TBitBtn**> buttons[] = {
        {"BitBtn1", &BitBtn1}, {"BitBtn2", &BitBtn2}, {"BitBtn3", &BitBtn3},
        {"BitBtn4", &BitBtn4}, {"BitBtn5", &BitBtn5},
    };
    for (const auto& [name, button] : buttons) {
        const layout::Control& control = row(name);
        *button = new TBitBtn(Panel1, Name(control), Say(control.caption), PictureOf(control));
        Place(*button, form, control);
        (*button)->setFont(FontOf(control.font));
    }

    const layout::Control& memo = row("Texto");
    Texto = new TMemo(Panel2, Name(memo), FontOf(memo.font), false, true);
    Place(Texto, form, memo);
    Texto->setToolTip(Say(memo.hint));
    Texto->setAccessibleName(Say(memo.reader));

    SetTabOrder(this, form);

    // Built when first asked for: nothing lists a folder before then.
    OpenDialog1 = new TFileDialog(this, QStringLiteral("OpenDialog1"), QFileDialog::AcceptOpen);
    SaveDialog1 = new TFileDialog(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave);

    OnEvent(Titulo, &TImage::MouseDown, this, &TForm1::TituloMouseDown);
    OnEvent(Label2, &TLabel::MouseDown, this, &TForm1::Label2MouseDown);
    OnEvent(Label1, &TLabel::MouseDown, this, &TForm1::Label2MouseDown);
    // Each control that acts runs its action, as the table binds them.
    for (const layout::Binding& binding : form.actions) {
        QWidget* control = findChild<QWidget*>(Name(row(binding.control)));
        const auto press = [this, action = binding.action] {
            Dispatch([this, action] { Press(action); });
        };
        if (auto* picture = qobject_cast<TImage*>(control))
            connect(picture, &TImage::Click, this, press);
        else if (auto* button = qobject_cast<TBitBtn*>(control))
            connect(button, &TBitBtn::clicked, this, press);
        else
            throw std::logic_error(std::string(binding.control) + " cannot be pressed");
    }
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

// Runs what the table binds the pressed control to.
void TForm1::Press(layout::Action action) {
    layout::RunAction(*this, action);
}

// Minimises the program to its taskbar entry.
void TForm1::MinimizarClick() {
    if (!isMinimized()) showMinimized();
}

// Closes the main window, which ends the program.
void TForm1::CerrarClick() {
    Form1->close();
}

// The main window as the memo's steps see it (memo/Step.h).
class TForm1::StepHost : public memo::StepHost {
public:
    explicit StepHost(TForm1& form) : form_(form) {}
    void SetBusy(bool busy) override { SetBusyCursor(busy); }
    bool SetMemoText(const std::string& text, bool undoable) override {
        form_.Texto->SetText8(text, undoable);
        return true;
    }
    void ShowInformation(const std::string& text) override { ShowInformationBox(Say(text)); }
    void FocusPassword() override { form_.TPassword->setFocus(Qt::OtherFocusReason); }

private:
    TForm1& form_;
};

void TForm1::RunStep(const std::function<memo::Outcome()>& step) {
    StepHost host(*this);
    memo::RunStep(host, step);
}

// Encrypts the memo's text in place.
void TForm1::EncryptClick() {
    // The field's own text, shared: no copy of the password is made here.
    const QString password = TPassword->text();
    RunStep([&] { return memo::Encrypt(ReadMemo(Texto), Utf16(password)); });
}

// Decrypts the armoured text in the memo in place.
void TForm1::DecryptClick() {
    const QString password = TPassword->text();
    RunStep([&] { return memo::Decrypt(ReadMemo(Texto), Utf16(password)); });
}

// Asks for a file and loads it into the memo.
void TForm1::OpenClick() {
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
void TForm1::SaveClick() {
    const QString path = SaveDialog1->Execute();
    if (path.isEmpty()) {
        ShowInformationBox(Say(words::kSaveCancelled));
        return;
    }
    RunStep([&] { return memo::Save(QFile::encodeName(path).toStdString(), ReadMemo(Texto)); });
}

// Shows the About window.
void TForm1::AboutClick() {
    Form2->exec();
    activateWindow();
}
