// The About window: who made the program, what its method is, and a sample
// of armoured text. Frameless, shown only modally, hidden (never destroyed)
// when closed, so it keeps its place and its focus between showings.
#pragma once

#include <QDialog>

class TImage;
class TLabel;
class TMemo;
class TShape;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner = nullptr);

    // Handlers.
    void TituloMouseDown();
    void Label2MouseDown();
    void CerrarClick();

    TImage* Titulo;
    TShape* Shape1;
    TImage* Cerrar;
    TLabel* Label2;
    TImage* Image1;
    TMemo* Memo1;
    TMemo* Memo2;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shownBefore_ = false;
};

extern TForm2* Form2;
