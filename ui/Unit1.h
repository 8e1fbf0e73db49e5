// The main window: a large memo, a password field and five picture buttons
// that encrypt, decrypt, load, save and show the About window. Frameless,
// with a title strip and a status strip of its own.
#pragma once

#include <QGroupBox>
#include <QWidget>

#include "layout/Windows.h"
#include "memo/Memo.h"

#include <functional>

class TBitBtn;
class TEdit;
class TFileDialog;
class TImage;
class TLabel;
class TMemo;
class TPanel;
class TShape;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1();

    // Handlers. A press of a control that acts runs Press with its action,
    // as the windows' table binds them (layout::kForm1.actions).
    void TituloMouseDown();
    void Label2MouseDown();
    void Press(layout::Action action);
    void MinimizarClick();
    void CerrarClick();
    void EncryptClick();
    void DecryptClick();
    void OpenClick();
    void SaveClick();
    void AboutClick();
    void TextoFileDrop(const QString& path);

    // Loads `path` into the memo as the open button does; both dialogs
    // then offer it. How a file given on the command line is opened.
    void OpenFile(const QString& path);

    TImage* Status;
    TImage* Titulo;
    TImage* Minimizar;
    TImage* Cerrar;
    TLabel* Label2;
    TShape* Shape1;
    TLabel* Label1;
    TPanel* Panel2;
    TPanel* Panel1;
    TImage* Image1;
    QGroupBox* GroupBox1;
    TEdit* TPassword;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TBitBtn* BitBtn5;
    TMemo* Texto;
    TFileDialog* OpenDialog1;
    TFileDialog* SaveDialog1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs one of the memo's steps as every window does (memo::RunStep).
    class StepHost;
    void RunStep(const std::function<memo::Outcome()>& step);
    void LoadFile(const QString& path);
    bool shownBefore_ = false;
};

extern TForm1* Form1;
