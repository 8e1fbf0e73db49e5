#include "ui/FileDialog.h"

#include "ui/Application.h"
#include "words/Words.h"

#include <QCompleter>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QTreeView>

namespace {

// Icons and type names from a file's kind and name alone. The default
// provider opens every file to guess its type from the content, which
// blocks the dialog on a FIFO or on files such as /proc/kmsg.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType mime = mimeTypes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimeTypes_;
};

class TextFileDialog : public QFileDialog {
public:
    explicit TextFileDialog(QWidget* owner) : QFileDialog(owner) {
        // Qt's own dialog everywhere: a desktop's native one records the
        // files it opens, and the program keeps nothing.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontUseCustomDirectoryIcons);
        setIconProvider(&icons_);
    }

    QLineEdit* NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    void done(int result) override {
        // Enter in the name field accepts the dialog while its completion
        // list may still be open. Qt leaves the list open then (the field
        // still has the focus), and the open list swallows the next key or
        // click the user gives the main window.
        if (QLineEdit* name = NameField(); name && name->completer())
            name->completer()->popup()->hide();
        QFileDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        // The offered name is selected, so that typing replaces it.
        if (QLineEdit* name = NameField()) {
            name->setFocus(Qt::OtherFocusReason);
            name->selectAll();
        }
    }

private:
    NameOnlyIconProvider icons_;
};

} // namespace

TFileDialog::TFileDialog(QWidget* owner, const QString& name, QFileDialog::AcceptMode mode)
    : QObject(owner), owner_(owner), name_(name), mode_(mode) {
    setObjectName(name);
}

QFileDialog* TFileDialog::Build() {
    auto* dialog = new TextFileDialog(owner_);
    dialog->setObjectName(name_);
    dialog->setAcceptMode(mode_);
    // The open dialog takes a name that does not exist too; opening it then
    // fails with the error that says so.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(Say(words::FileFilter()));
    dialog->setDefaultSuffix(Say(words::kDefaultExtension));
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setSizeGripEnabled(true);
    dialog->resize(kSize);
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    dialog_ = dialog;
    return dialog;
}

QString TFileDialog::Execute() {
    QFileDialog* dialog = dialog_ ? dialog_.data() : Build();
    if (!fileName_.isEmpty()) dialog->selectFile(fileName_);
    const int result = dialog->exec();
    owner_->activateWindow();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    fileName_ = QFileInfo(dialog->selectedFiles().first()).absoluteFilePath();
    return fileName_;
}
