#include "ui/Unit2.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/Look.h"
#include "ui/WindowMove.h"

#include "words/Words.h"

#include <QKeyEvent>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    Form2 = this; // set before the window is built, as the window variables are
    const layout::Window& form = layout::kForm2;
    const auto row = [&](std::string_view name) -> const layout::Control& {
        return layout::Find(form, name);
    };
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(Say(words::kAboutWindowTitle));
    setFixedSize(form.place.width, form.place.height);
    setModal(true);
    setFont(FontOf(form.font));

    const auto image = [&](std::string_view name, bool stretch) {
        const layout::Control& control = row(name);
        auto* made = new TImage(this, Name(control), PictureOf(control), stretch);
        Place(made, form, control, stretch);
        if (!control.reader.empty()) made->SetButtonName(Say(control.reader));
        return made;
    };
    const auto memo = [&](std::string_view name, const std::string& text) {
        const layout::Control& control = row(name);
        auto* made = new TMemo(this, Name(control), FontOf(control.font), true, false);
        Place(made, form, control);
        made->setPlainText(Say(text));
        made->setAccessibleName(Say(control.reader));
        return made;
    };

    // Created in drawing order: later ones lie above earlier ones.
    Titulo = image("Titulo", true);
    Shape1 = new TShape(this, QStringLiteral("Shape1"), kMaroon);
    Place(Shape1, form, row("Shape1"));
    Cerrar = image("Cerrar", false);
    const layout::Control& title = row("Label2");
    Label2 = new TLabel(this, Name(title), Say(title.caption), FontOf(title.font), kWhite);
    Place(Label2, form, title, false);
    Image1 = image("Image1", true);

    Memo1 = memo("Memo1", words::JoinLines(words::kAboutLines, "\n"));
    Memo2 = memo("Memo2", words::JoinLines(words::kSampleLines, "\n"));
    SetTabOrder(this, form);
    setTabOrder(Memo2, Memo1); // and round again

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
    // No default button: Enter leaves the window open. Esc closes it, as
    // its close picture does, for a keyboard without a window manager.
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        CerrarClick();
        return;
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
