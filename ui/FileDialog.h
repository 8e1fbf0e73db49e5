// The main window's open and save dialogs: the toolkit's file dialog, built
// the first time it is asked for, offering the path last confirmed in it.
#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class TFileDialog : public QObject {
    Q_OBJECT
public:
    // A dialog for text files owned by `owner`, centred over it; the dialog
    // itself gets `name` as its object name.
    TFileDialog(QWidget* owner, const QString& name, QFileDialog::AcceptMode mode);

    // Shows the dialog modally with the name it offers selected, so typing
    // replaces it. Gives the chosen full path, or an empty one when the user
    // cancels. Afterwards the owner is the active window again.
    QString Execute();

    // The full path the dialog offers: the one last confirmed in it, or
    // given by SetFileName.
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& path) { fileName_ = path; }

    // The dialog, once Execute has built it; nullptr before.
    QFileDialog* Dialog() const { return dialog_; }

    // The size it opens at: wide enough for name, size, type and date.
    static constexpr QSize kSize{900, 480};

private:
    QFileDialog* Build();

    QWidget* owner_;
    QString name_;
    QFileDialog::AcceptMode mode_;
    QString fileName_;
    QPointer<QFileDialog> dialog_;
};
