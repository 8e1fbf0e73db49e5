#include "GuiTest.h"

namespace {

// How many Answering() calls are waiting for boxes now.
int gAnswering = 0;

// A modal box or dialog that no Answering() waits for would hold the test
// in its loop for good: it fails the running test, which names what it
// showed, and is closed as its default button would close it.
class UnexpectedBoxes : public QObject {
public:
    int found = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* modal = qobject_cast<QDialog*>(object);
        if (event->type() != QEvent::Show || !modal || !modal->isWindow() || modal == Form2 ||
            gAnswering > 0)
            return false;
        ++found;
        auto* box = qobject_cast<QMessageBox*>(modal);
        const QByteArray what =
            (modal->metaObject()->className() + QStringLiteral(" \"") + modal->windowTitle() +
             QStringLiteral("\": ") + (box ? box->text() : QString()))
                .toUtf8();
        QTest::qFail(("a box opened that no test answers: " + what).constData(), __FILE__,
                     __LINE__);
        QMetaObject::invokeMethod(
            modal, [modal] { PressDefault(modal); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void PressDefault(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        QTest::keyClick(box, Qt::Key_Return);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
}

Answer ChooseFileAnswer(const QString& path) {
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QApplication::setActiveWindow(dialog);
        name->setFocus(Qt::OtherFocusReason);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

QList<Seen> Answering(const std::function<void()>& action, QList<Answer> answers, int expected) {
    if (expected < 0) expected = std::max<int>(1, static_cast<int>(answers.size()));

    // Watches for boxes and dialogs being shown. An event filter rather than
    // a timer: a click from an access key comes from a timer itself, and
    // timers do not fire inside the modal loop it starts.
    class Watcher : public QObject {
    public:
        QList<Seen> seen;
        QList<Answer> answers;

    protected:
        bool eventFilter(QObject* object, QEvent* event) override {
            auto* modal = qobject_cast<QDialog*>(object);
            if (event->type() != QEvent::Show || !modal || !modal->isWindow() || modal == Form2)
                return false;
            Seen record;
            record.name = modal->objectName();
            record.title = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                record.text = box->text();
                record.icon = box->icon();
                for (QAbstractButton* button : box->buttons())
                    record.buttons << button->text();
            }
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                record.nameFilters = dialog->nameFilters();
            seen << record;
            const Answer answer = answers.isEmpty() ? Answer(PressDefault) : answers.takeFirst();
            const qsizetype index = seen.size() - 1;
            QMetaObject::invokeMethod(
                modal,
                [this, index, answer, modal] {
                    seen[index].geometry = modal->geometry();
                    const QCursor* cursor = QGuiApplication::overrideCursor();
                    seen[index].busyPointer = cursor && cursor->shape() == Qt::WaitCursor;
                    answer(modal);
                },
                Qt::QueuedConnection);
            return false;
        }
    } watcher;
    watcher.answers = std::move(answers);
    qApp->installEventFilter(&watcher);
    ++gAnswering;
    action();
    QElapsedTimer waited;
    waited.start();
    while ((watcher.seen.size() < expected || QApplication::activeModalWidget()) &&
           waited.elapsed() < 5000)
        QTest::qWait(10);
    --gAnswering;
    qApp->removeEventFilter(&watcher);
    // One its answer did not close is closed here, failing the test, so that
    // the tests after it do not run under it.
    if (QWidget* left = QApplication::activeModalWidget(); left && left != Form2) {
        QTest::qFail("a box was left open after its answer", __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(left)) dialog->reject();
    }
    return watcher.seen;
}

bool ActivateMainWindow() {
    QElapsedTimer waited;
    waited.start();
    int settled = 0;
    while (waited.elapsed() < 3000 && settled < 3) {
        if (QApplication::activeWindow() == Form1) {
            ++settled;
        } else {
            settled = 0;
            Form1->activateWindow();
        }
        QTest::qWait(10);
    }
    return QApplication::activeWindow() == Form1;
}

QString Memo() {
    return Form1->Texto->toPlainText();
}

void SetMemo8(std::string_view bytes) {
    Form1->Texto->SetText8(bytes);
}

void TypePassword(const QString& password) {
    Form1->TPassword->clear();
    for (const QChar ch : password) {
        if (ch.unicode() < 128)
            QTest::keyClicks(Form1->TPassword, QString(ch));
        else
            Form1->TPassword->insert(QString(ch));
    }
}

void ResetMainWindow() {
    QVERIFY(ActivateMainWindow());
    Form1->Texto->clear();
    Form1->TPassword->clear();
    Form1->TPassword->setFocus();
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // An empty home and configuration folder, which the program must leave so.
    QTemporaryDir home, config;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    TApplication application(argc, argv);
    CreateWindows();
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1)) return 1;
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) return 1;

    UnexpectedBoxes unexpected;
    application.installEventFilter(&unexpected);
    int failed = 0;
    for (auto make : {NewMainWindowTest, NewMemoButtonsTest, NewFilesTest, NewAboutWindowTest,
                      NewCommandLineTest, NewFrameTest}) {
        const std::unique_ptr<QObject> test = make();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    application.removeEventFilter(&unexpected);
    delete Form1;
    // A box between two tests fails none of them: the run fails all the same.
    return failed + unexpected.found;
}
