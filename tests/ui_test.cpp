// The two windows, driven through their real widgets with clicks and keys on
// the offscreen platform. Modal boxes and dialogs are answered by a timer
// that finds the active modal widget, reads it and closes it.

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Look.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include "message/Errors.h"
#include "message/Message.h"
#include "message/Text.h"

#include "TestUtil.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a modal box showed before it was answered.
struct Seen {
    QString name; // the box's object name: InformationBox, ErrorBox, ...
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

using Answer = std::function<void(QWidget*)>;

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
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

// Runs `action`, which is expected to open `expected` modal windows one
// after another (by default one per answer, at least one), answers each with
// the next of `answers` (pressing its default button past the last) and
// records what it showed. Access keys click their button a moment later, so
// this also waits for the modals that open after `action` has returned.
QList<Seen> Answering(const std::function<void()>& action, QList<Answer> answers,
                      int expected = -1) {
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
            seen << record;
            const Answer answer = answers.isEmpty() ? Answer(PressDefault) : answers.takeFirst();
            QMetaObject::invokeMethod(
                modal, [answer, modal] { answer(modal); }, Qt::QueuedConnection);
            return false;
        }
    } watcher;
    watcher.answers = std::move(answers);
    qApp->installEventFilter(&watcher);
    action();
    QElapsedTimer waited;
    waited.start();
    while ((watcher.seen.size() < expected || QApplication::activeModalWidget()) &&
           waited.elapsed() < 5000)
        QTest::qWait(10);
    qApp->removeEventFilter(&watcher);
    return watcher.seen;
}

// Makes the main window the active one, as the window manager would after a
// dialog closes. The offscreen platform delivers activation late, so a closed
// dialog's activation can arrive after it has gone: wait until it settles.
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

// Types the password key by key; QTest has keys only for ASCII, so other
// characters go in as an input method would put them.
void TypePassword(const QString& password) {
    Form1->TPassword->clear();
    for (const QChar ch : password) {
        if (ch.unicode() < 128)
            QTest::keyClicks(Form1->TPassword, QString(ch));
        else
            Form1->TPassword->insert(QString(ch));
    }
}

} // namespace

class UiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void titleRule_data();
    void titleRule();
    void errorBoxPeriodRule_data();
    void errorBoxPeriodRule();

    void mainWindowLayout();
    void mainWindowTabOrder();
    void picturesAndIcon();

    void encryptAndDecryptRoundTrip();
    void windowArmourMatchesTheKnownVectors();
    void longMemoKeepsItsLinesExactly();
    void emptyPasswordIsRefused();
    void decryptingTheEmptyMemoShowsTheReadError();
    void characterOutsideTheSetIsRefused();
    void passwordWithoutTheSetIsRefusedUnnamed();
    void passwordCannotBeCopiedOrCut();

    void loadNormalisesLineBreaksAndCutsAtNul_data();
    void loadNormalisesLineBreaksAndCutsAtNul();
    void saveWritesTheBytesAndReplacesTheFile();
    void cancelledDialogsSaySo();
    void loadAndSaveFailuresAreReported();
    void saveFailingPartWayKeepsTheOldFile();
    void saveWritesTheFileAsWhatItIs_data();
    void saveWritesTheFileAsWhatItIs();

    void aboutWindowLayoutAndText();
    void aboutWindowRemembersPlaceAndFocus();
    void aboutWindowIgnoresEnterAndEscape();

    void draggingByTheStripsMovesTheWindow();
    void minimiseAndRestore();
    void startupFailureShowsApplicationError();
    void closingTheMainWindowEndsTheLoop(); // last: the window stays closed

private:
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }
};

void UiTest::initTestCase() {
    QVERIFY(dir_.isValid());
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void UiTest::init() {
    QVERIFY(ActivateMainWindow());
    Form1->Texto->clear();
    Form1->TPassword->clear();
    Form1->TPassword->setFocus();
}

// --- the application frame --------------------------------------------------------

void UiTest::titleRule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("extension") << "/opt/x/MyTool.EXE"
                               << "Mytool";
    QTest::newRow("two dots") << "/opt/x/my.tool.exe"
                              << "my";
    QTest::newRow("no dot") << "/usr/bin/SIGILANO"
                            << "Sigilano";
    QTest::newRow("this program") << "/usr/bin/sigilano"
                                  << "sigilano";
    QTest::newRow("relative") << "abc.d"
                              << "abc";
}

void UiTest::titleRule() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path), title);
}

void UiTest::errorBoxPeriodRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Stream read error"
                            << "Stream read error.";
    QTest::newRow("period") << "Done."
                            << "Done.";
    QTest::newRow("parenthesis") << "Text (x)"
                                 << "Text (x)";
    QTest::newRow("exclamation") << "Hey!"
                                 << "Hey!";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("space") << "a "
                           << "a ";
    QTest::newRow("slash") << "a/"
                           << "a/.";
    QTest::newRow("accented") << "compañía"
                              << "compañía.";
    QTest::newRow("empty") << ""
                           << "";
}

void UiTest::errorBoxPeriodRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

// --- the main window's layout ------------------------------------------------------

void UiTest::mainWindowLayout() {
    QCOMPARE(Form1->size(), QSize(798, 656));
    QVERIFY(Form1->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(Form1->windowTitle(),
             QString("Sigilano") + QString(23, ' ') +
                 "Encriptación de Texto Segura - [Estandard AES - 256] Criptografía Simétrica");
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    QCOMPARE(Form1->pos(), QPoint(std::max(0, (screen.width() - 798) / 2),
                                  std::max(0, (screen.height() - 656) / 2)));

    struct Row {
        const char* name;
        const char* parent;
        QRect geometry;
    } rows[] = {
        {"Status", "Form1", {0, 638, 798, 18}},   {"Titulo", "Form1", {0, 0, 798, 21}},
        {"Minimizar", "Form1", {759, 2, 16, 15}}, {"Cerrar", "Form1", {777, 2, 16, 15}},
        {"Shape1", "Form1", {0, 21, 798, 617}},   {"Panel2", "Form1", {0, 21, 798, 617}},
        {"Panel1", "Panel2", {602, 0, 196, 617}}, {"Image1", "Panel1", {16, 464, 161, 145}},
        {"GroupBox1", "Panel1", {8, 3, 183, 45}}, {"BitBtn1", "Panel1", {7, 53, 181, 77}},
        {"BitBtn2", "Panel1", {7, 134, 181, 77}}, {"BitBtn3", "Panel1", {7, 215, 181, 77}},
        {"BitBtn4", "Panel1", {7, 297, 181, 77}}, {"BitBtn5", "Panel1", {7, 378, 181, 77}},
        {"Texto", "Panel2", {3, 2, 599, 612}},
    };
    for (const Row& row : rows) {
        auto* widget = Form1->findChild<QWidget*>(row.name);
        QVERIFY2(widget, row.name);
        QCOMPARE(widget->parentWidget()->objectName(), QString(row.parent));
        QCOMPARE(widget->geometry(), row.geometry);
    }
    QCOMPARE(Form1->TPassword->parentWidget(), Form1->GroupBox1);
    QCOMPARE(Form1->TPassword->pos(), QPoint(7, 16));
    QCOMPARE(Form1->TPassword->width(), 168);
    QCOMPARE(Form1->Label2->pos(), QPoint(4, 3));
    QCOMPARE(Form1->Label1->pos(), QPoint(3, 639));
    QVERIFY2(Form1->Label1->width() <= 789, "the credits fit the status strip");

    // Stacking: the panels lie above the pictures, labels and the shape.
    const QObjectList& children = Form1->children();
    QVERIFY(children.indexOf(Form1->Status) < children.indexOf(Form1->Titulo));
    QVERIFY(children.indexOf(Form1->Shape1) < children.indexOf(Form1->Label1));
    QVERIFY(children.indexOf(Form1->Label1) < children.indexOf(Form1->Panel2));

    QCOMPARE(Form1->Label2->text(),
             QString("Sigilano v1.0  -  Encriptación de Texto Seguro - [Estandard AES - 256] "
                     "Criptografía Simétrica"));
    QCOMPARE(Form1->GroupBox1->title(), QString(" Password - Cifrado/Descifrado "));
    QCOMPARE(Form1->TPassword->toolTip(),
             QString("El password de Cifrado/Descifrado debera ser siempre el mismo"));
    QVERIFY(Form1->Texto->toolTip().startsWith("Escribe cualquier mensaje en esta área"));
    const QStringList captions = {"&Encriptar Mensaje", "&DesEncriptar Mensaje",
                                  "&Abrir Archivo Encriptado", "&Guardar Archivo Encriptado",
                                  "&Información del Programa"};
    const TBitBtn* buttons[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4,
                                Form1->BitBtn5};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(buttons[i]->text(), captions[i]);
        QVERIFY(!buttons[i]->isDefault() && !buttons[i]->autoDefault());
        QCOMPARE(buttons[i]->font().family(), QString("Tahoma"));
        QVERIFY(buttons[i]->font().bold());
        QCOMPARE(buttons[i]->Glyph().size(), QSize(48, 48));
    }

    // Fonts ask for the families they were designed with, at their sizes.
    QCOMPARE(Form1->font().family(), QString("Tahoma"));
    QCOMPARE(Form1->font().pixelSize(), 11);
    QCOMPARE(Form1->Texto->font().pixelSize(), 13);
    QCOMPARE(Form1->Label2->font().bold(), true);
    QCOMPARE(Form1->Label2->palette().color(QPalette::WindowText), QColor(Qt::white));

    // The password shows stars and gives nothing to copy.
    QCOMPARE(Form1->TPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(Form1->TPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  Form1->TPassword),
             int('*'));
    QCOMPARE(Form1->Texto->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(Form1->Texto->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(Form1->Texto->tabChangesFocus());
}

void UiTest::mainWindowTabOrder() {
    Form1->TPassword->setFocus();
    QCOMPARE(QApplication::focusWidget(), Form1->TPassword);
    const QWidget* cycle[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3,  Form1->BitBtn4,
                              Form1->BitBtn5, Form1->Texto,   Form1->TPassword};
    for (const QWidget* next : cycle) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Form1->Texto);

    // Enter in the password field presses no button.
    TypePassword("x");
    QTest::keyClick(Form1->TPassword, Qt::Key_Return);
    QCOMPARE(Memo(), QString());
}

void UiTest::picturesAndIcon() {
    struct Row {
        const QString& resource;
        QSize size;
    } rows[] = {{kTitleStripPicture, {1, 21}}, {kMinimisePicture, {16, 15}},
                {kClosePicture, {16, 15}},     {kEmblemPicture, {400, 387}},
                {kBannerPicture, {900, 75}},   {kEncryptGlyph, {48, 48}},
                {kDecryptGlyph, {48, 48}},     {kOpenGlyph, {48, 48}},
                {kSaveGlyph, {48, 48}},        {kAboutGlyph, {48, 48}}};
    for (const Row& row : rows) {
        QImageReader reader(row.resource);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(row.resource + ": " + reader.errorString()));
        QCOMPARE(image.size(), row.size);
        QVERIFY(!image.hasAlphaChannel());
        // Every glyph keeps white in its lower-left corner: its see-through colour.
        if (row.size == QSize(48, 48)) QCOMPARE(image.pixelColor(0, 47), QColor(Qt::white));
    }
    // Both pictures of the JPEG format come through Qt's JPEG plugin.
    QCOMPARE(QImageReader(kEmblemPicture).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(kBannerPicture).format(), QByteArray("jpeg"));

    const QImage strip(kTitleStripPicture);
    const QRgb rows21[] = {0x9C0607, 0x4B0706, 0x510708, 0x580706, 0x5F0706, 0x660607, 0x6D0607,
                           0x730707, 0x7A0607, 0x810608, 0x870706, 0x8E0606, 0x930706, 0x9B0707,
                           0xA10707, 0xA90705, 0xAF0707, 0xB60608, 0xBD0608, 0x5E0302, 0x9C0607};
    for (int y = 0; y < 21; ++y)
        QCOMPARE(strip.pixel(0, y) & 0xFFFFFF, rows21[y]);
    const QImage close(kClosePicture);
    QCOMPARE(close.pixel(0, 7) & 0xFFFFFF, 0xFFFFFFu);
    QCOMPARE(close.pixel(0, 0) & 0xFFFFFF, 0x848284u);
    QCOMPARE(close.pixel(4, 3) & 0xFFFFFF, 0x000000u);

    // The icon group: ten images in the listed order, sizes and depths.
    QImageReader icon(kIconResource);
    QCOMPARE(icon.imageCount(), 10);
    const int sizes[] = {48, 32, 16, 256, 128, 64, 48, 32, 24, 16};
    for (int i = 0; i < 10; ++i) {
        QVERIFY(icon.jumpToImage(i));
        const QImage image = icon.read();
        QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
        QCOMPARE(image.depth() == 32 && image.hasAlphaChannel(), true);
    }
    QVERIFY(!QApplication::windowIcon().isNull());
}

// --- encrypt and decrypt -------------------------------------------------------------

void UiTest::encryptAndDecryptRoundTrip() {
    const QString text = QString::fromUtf8("Mañana a las 8:\nen el café €\n\n  última línea  ");
    Form1->Texto->setPlainText(text);
    TypePassword("contraseña secreta");
    QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
    const std::string expected =
        sigilano::EncryptMessage("Ma\xF1"
                                 "ana a las 8:\r\nen el caf\xE9 \x80\r\n\r\n  \xFAltima l\xEDnea  ",
                                 "contrase\xF1"
                                 "a secreta");
    QTRY_COMPARE(Form1->Texto->Text8(), expected);
    QCOMPARE(Form1->TPassword->text(), QString::fromUtf8("contraseña secreta"));

    QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(Memo(), text);

    // Twice encrypted is twice wrapped; decrypting twice unwraps it.
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    QCOMPARE(Memo(), text);

    // An empty memo encrypts to the armour of the empty message; a single
    // space is a password like any other.
    Form1->Texto->clear();
    TypePassword(" ");
    Form1->BitBtn1->setFocus();
    QTest::keyClick(Form1->BitBtn1, Qt::Key_Space);
    QTRY_COMPARE(Memo(), QString("AAAAAA==\n"));
}

void UiTest::windowArmourMatchesTheKnownVectors() {
    for (const char* name : {"sixteen", "four-lines", "space"}) {
        const std::string text = testutil::ReadFile(testutil::VectorPath(name, "text"));
        const std::string password = testutil::ReadFile(testutil::VectorPath(name, "password"));
        SetMemo8(text);
        TypePassword(QString::fromLatin1(password.data(), qsizetype(password.size())));
        QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
        QCOMPARE(Form1->Texto->Text8(), testutil::ReadFile(testutil::VectorPath(name, "armoured")));
    }
}

void UiTest::longMemoKeepsItsLinesExactly() {
    // Long texts are held several lines to a paragraph; that must not show
    // in what the memo gives back, nor in what it copies.
    std::string text;
    for (int line = 0; line < 5000; ++line)
        text += "l\xEDnea " + std::to_string(line) + "\r\n";
    text += "\r\n\r\nfin";
    SetMemo8(text);
    QVERIFY(Form1->Texto->blockCount() < 5000);
    QCOMPARE(Form1->Texto->Text8(), text);

    Form1->Texto->selectAll();
    Form1->Texto->copy();
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied.count(QChar::LineSeparator), 0);
    QCOMPARE(copied.count('\n'), 5002);

    TypePassword("p");
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    QCOMPARE(Form1->Texto->Text8(), text);
}

void UiTest::emptyPasswordIsRefused() {
    Form1->Texto->setPlainText("sin tocar");
    for (TBitBtn* button : {Form1->BitBtn1, Form1->BitBtn2}) {
        button->setFocus();
        const QList<Seen> seen =
            Answering([button] { QTest::mouseClick(button, Qt::LeftButton); }, {});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].name, QString("InformationBox"));
        QCOMPARE(seen[0].title, Application()->Title());
        QCOMPARE(seen[0].text, QString("Se requiere de un password para continuar"));
        QCOMPARE(seen[0].buttons, QStringList{"OK"});
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        QTRY_COMPARE(QApplication::focusWidget(), Form1->TPassword);
        QCOMPARE(Memo(), QString("sin tocar"));
    }
}

void UiTest::decryptingTheEmptyMemoShowsTheReadError() {
    TypePassword("p");
    Form1->BitBtn2->setFocus();
    for (const QString& memo : {QString(), QString("no#es#base64"), QString("Zm9v")}) {
        Form1->Texto->setPlainText(memo);
        const QList<Seen> seen =
            Answering([] { QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); }, {});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].name, QString("ErrorBox"));
        QCOMPARE(seen[0].title, Application()->Title());
        QCOMPARE(seen[0].text, QString("Stream read error."));
        QCOMPARE(seen[0].icon, QMessageBox::Critical);
        QCOMPARE(seen[0].buttons.size(), 1);
        QCOMPARE(Memo(), memo);
        QTRY_COMPARE(QApplication::focusWidget(), Form1->BitBtn2);
    }
    // The program goes on: the next click works as usual.
    Form1->Texto->clear();
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QCOMPARE(Memo(), QString("AAAAAA==\n"));
}

void UiTest::characterOutsideTheSetIsRefused() {
    const QString memo = QString::fromUtf8("línea uno\nok 中 fin");
    Form1->Texto->setPlainText(memo);
    TypePassword("p");
    const QList<Seen> seen =
        Answering([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); }, {});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("InformationBox"));
    QVERIFY2(seen[0].text.contains("U+4E2D") &&
                 seen[0].text.contains(QString::fromUtf8("línea 2, columna 4")),
             qPrintable(seen[0].text));
    QCOMPARE(Memo(), memo);
}

void UiTest::passwordWithoutTheSetIsRefusedUnnamed() {
    Form1->Texto->setPlainText("texto");
    TypePassword(QString::fromUtf8("clave中"));
    const QList<Seen> seen =
        Answering([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); }, {});
    QCOMPARE(seen.size(), 1);
    QVERIFY(!seen[0].text.contains(QString::fromUtf8("中")));
    QVERIFY(!seen[0].text.contains("clave"));
    QCOMPARE(Memo(), QString("texto"));
}

void UiTest::passwordCannotBeCopiedOrCut() {
    QGuiApplication::clipboard()->setText("antes");
    TypePassword("secreto");
    Form1->TPassword->selectAll();
    QTest::keyClick(Form1->TPassword, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(Form1->TPassword, Qt::Key_X, Qt::ControlModifier);
    TypePassword("secreto");
    Form1->TPassword->selectAll();
    Form1->TPassword->copy();
    Form1->TPassword->cut(); // takes the selection away without copying it
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("antes"));
    QVERIFY(!Form1->TPassword->dragEnabled());
}

// --- load and save ----------------------------------------------------------------------

void UiTest::loadNormalisesLineBreaksAndCutsAtNul_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("memo"); // the memo's 8-bit text afterwards
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF only") << QByteArray("a\nb\nc") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("NUL") << QByteArray("antes\0despues", 13) << QByteArray("antes");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEh\0i\0", 6) << QByteArray("\xFF\xFEh");
    QTest::newRow("8-bit") << QByteArray("ca\xF1\xF3n \x80\xA0")
                           << QByteArray("ca\xF1\xF3n \x80\xA0");
}

void UiTest::loadNormalisesLineBreaksAndCutsAtNul() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, memo);
    Form1->Texto->setPlainText("antes de cargar");
    testutil::WriteFile(Path("in.txt").toStdString(), file.toStdString());
    const QList<Seen> seen = Answering([] { QTest::keyClick(Form1, Qt::Key_A, Qt::AltModifier); },
                                       {ChooseFileAnswer(Path("in.txt"))});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("OpenDialog1"));
    QCOMPARE(QByteArray::fromStdString(Form1->Texto->Text8()), memo);
}

void UiTest::saveWritesTheBytesAndReplacesTheFile() {
    const std::string target = Path("out.txt").toStdString();
    testutil::WriteFile(target, "an older and longer content that must go");
    const std::string text = "l\xEDnea 1\r\nl\xEDnea 2\r\n";
    SetMemo8(text);
    Answering([] { QTest::keyClick(Form1, Qt::Key_G, Qt::AltModifier); },
              {ChooseFileAnswer(Path("out.txt"))});
    QCOMPARE(testutil::ReadFile(target), text);

    // Loading what was saved gives the same text, one final CR LF included.
    Form1->Texto->clear();
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {ChooseFileAnswer(Path("out.txt"))});
    QCOMPARE(Form1->Texto->Text8(), text);

    // An empty memo saves an empty file; a name without suffix gets ".txt";
    // the dialog offers the path it confirmed last.
    Form1->Texto->clear();
    Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
              {ChooseFileAnswer(Path("vacio"))});
    QCOMPARE(QFileInfo(Path("vacio.txt")).size(), 0);
    QCOMPARE(Form1->SaveDialog1->property("lastPath").toString(), Path("vacio.txt"));
    QList<QString> offered;
    Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
              {[&offered](QWidget* modal) {
                   offered = qobject_cast<QFileDialog*>(modal)->selectedFiles();
                   qobject_cast<QFileDialog*>(modal)->reject();
               },
               PressDefault});
    QCOMPARE(offered, QList<QString>{Path("vacio.txt")});
}

void UiTest::cancelledDialogsSaySo() {
    Form1->Texto->setPlainText("queda igual");
    struct Row {
        TBitBtn* button;
        QString message;
    } rows[] = {{Form1->BitBtn3, "Error al cargar el archivo"},
                {Form1->BitBtn4, "Error al guardar el archivo"}};
    for (const Row& row : rows) {
        const QList<Seen> seen =
            Answering([&row] { QTest::mouseClick(row.button, Qt::LeftButton); },
                      {[](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); }});
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].name, QString("InformationBox"));
        QCOMPARE(seen[1].text, row.message);
        QCOMPARE(Memo(), QString("queda igual"));
    }
}

void UiTest::loadAndSaveFailuresAreReported() {
    Form1->Texto->setPlainText("queda igual");
    QDir(dir_.path()).mkdir("carpeta");
    struct Row {
        TBitBtn* button;
        QString path;
        QString text;
    } rows[] = {
        {Form1->BitBtn3, Path("no-existe.txt"),
         "Cannot open file \"" + Path("no-existe.txt") + "\". No such file or directory."},
        {Form1->BitBtn4, Path("falta/salida.txt"),
         "Cannot create file \"" + Path("falta/salida.txt") + "\". No such file or directory."},
    };
    for (const Row& row : rows) {
        const QList<Seen> seen =
            Answering([&row] { QTest::mouseClick(row.button, Qt::LeftButton); },
                      {ChooseFileAnswer(row.path), PressDefault});
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].name, QString("ErrorBox"));
        QCOMPARE(seen[1].text, row.text);
        QCOMPARE(Memo(), QString("queda igual"));
    }
    QVERIFY(!QFileInfo::exists(Path("falta")));

    // A file that is chosen and then vanishes before it is opened.
    testutil::WriteFile(Path("se-va.txt").toStdString(), "contenido");
    const QList<Seen> vanished =
        Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
                  {[this](QWidget* modal) {
                       auto* dialog = qobject_cast<QFileDialog*>(modal);
                       dialog->selectFile(Path("se-va.txt"));
                       QFile::remove(Path("se-va.txt"));
                       QMetaObject::invokeMethod(dialog, "accept");
                   },
                   PressDefault});
    QCOMPARE(vanished.size(), 2);
    QCOMPARE(vanished[1].text,
             "Cannot open file \"" + Path("se-va.txt") + "\". No such file or directory.");
    QCOMPARE(Memo(), QString("queda igual"));

    // A folder cannot be chosen in the dialogs, but can be typed as a path.
    try {
        LoadMemoFile(Path("carpeta"));
        QFAIL("a folder loaded");
    } catch (const sigilano::EFOpenError& error) {
        QCOMPARE(QString::fromStdString(error.Message()),
                 "Cannot open file \"" + Path("carpeta") + "\". Is a directory");
    }
    QVERIFY_THROWS_EXCEPTION(sigilano::EFCreateError, SaveMemoFile(Path("carpeta"), "x"));
}

void UiTest::saveFailingPartWayKeepsTheOldFile() {
    const std::string target = Path("grande.txt").toStdString();
    testutil::WriteFile(target, "el contenido anterior");
    SetMemo8(std::string(100000, 'x'));

    // A file size limit makes the write stop part-way, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    const QList<Seen> seen = Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
                                       {ChooseFileAnswer(Path("grande.txt")), PressDefault});
    setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].text, QString("Stream write error."));
    QCOMPARE(testutil::ReadFile(target), std::string("el contenido anterior"));
    const QStringList left = QDir(dir_.path()).entryList({"grande.txt*"}, QDir::Files);
    QCOMPARE(left, QStringList{"grande.txt"});
}

// What the chosen name is decides how the save writes it; each row makes a
// folder "caso" holding "carta.txt" (the file saved onto, 0600) and what
// the row needs, and checks afterwards what the save must not have changed.
void UiTest::saveWritesTheFileAsWhatItIs_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("hard link") << "hardlink";
    QTest::newRow("mode 0600") << "mode";
    QTest::newRow("read-only folder") << "readonly";
}

void UiTest::saveWritesTheFileAsWhatItIs() {
    QFETCH(QString, kind);
    const QString folder = Path("caso-" + kind);
    QVERIFY(QDir().mkpath(folder));
    const std::string file = (folder + "/carta.txt").toStdString();
    const std::string text = "el texto cifrado\r\n";
    testutil::WriteFile(file, "el texto en claro");
    ::chmod(file.c_str(), 0600);
    SetMemo8(text);

    QString chosen = folder + "/carta.txt";
    std::optional<testutil::FifoReader> reader;
    if (kind == "symlink") {
        QVERIFY(QFile::link("carta.txt", folder + "/enlace.txt"));
        chosen = folder + "/enlace.txt";
    } else if (kind == "hardlink") {
        QCOMPARE(::link(file.c_str(), (folder + "/otro.txt").toLocal8Bit().constData()), 0);
    } else if (kind == "fifo") {
        chosen = folder + "/tubo.txt";
        QCOMPARE(::mkfifo(chosen.toLocal8Bit().constData(), 0600), 0);
        reader.emplace(chosen.toStdString(), text.size());
    } else if (kind == "readonly") {
        ::chmod(dir_.path().toLocal8Bit().constData(), 0755); // for nobody to reach it
        testutil::FileAccessAsNobody::GiveAway(file);
        ::chmod(folder.toLocal8Bit().constData(), 0555);
    }
    struct stat before {};
    ::stat(file.c_str(), &before);

    // The folder is refused from the moment the dialog is answered until
    // the save is done.
    std::optional<testutil::FileAccessAsNobody> nobody;
    const Answer choose = ChooseFileAnswer(chosen);
    const QList<Seen> seen =
        Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); }, {[&](QWidget* dialog) {
                      if (kind == "readonly") nobody.emplace();
                      choose(dialog);
                  }});
    nobody.reset();
    ::chmod(folder.toLocal8Bit().constData(), 0755);
    QCOMPARE(seen.size(), 1); // the dialog, and no error box
    struct stat after {};
    ::stat(file.c_str(), &after);

    if (kind == "fifo") {
        QCOMPARE(reader->Take(), text);
        QVERIFY(QFileInfo(chosen).isSymbolicLink() == false);
        struct stat fifo {};
        ::stat(chosen.toLocal8Bit().constData(), &fifo);
        QVERIFY(S_ISFIFO(fifo.st_mode));
        QCOMPARE(testutil::ReadFile(file), std::string("el texto en claro"));
    } else {
        QCOMPARE(testutil::ReadFile(file), text);
        QCOMPARE(after.st_mode & 07777, 0600u);
    }
    if (kind == "symlink") QVERIFY(QFileInfo(chosen).isSymLink());
    if (kind == "hardlink") {
        QCOMPARE(testutil::ReadFile((folder + "/otro.txt").toStdString()), text);
        QCOMPARE(after.st_ino, before.st_ino);
    }
    if (kind == "readonly") QCOMPARE(after.st_ino, before.st_ino);
    // Nothing beside what the row made.
    const QStringList expected = kind == "symlink"    ? QStringList{"carta.txt", "enlace.txt"}
                                 : kind == "hardlink" ? QStringList{"carta.txt", "otro.txt"}
                                 : kind == "fifo"     ? QStringList{"carta.txt", "tubo.txt"}
                                                      : QStringList{"carta.txt"};
    QCOMPARE(QDir(folder).entryList(
                 QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             expected);
}

// --- the About window ------------------------------------------------------------------

void UiTest::aboutWindowLayoutAndText() {
    QCOMPARE(Form2->size(), QSize(468, 544));
    QVERIFY(Form2->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(Form2->windowTitle(), QString("Acerca del programa"));
    QVERIFY(!Form2->isVisible());
    struct Row {
        const char* name;
        QRect geometry;
    } rows[] = {{"Titulo", {0, 0, 468, 21}},  {"Shape1", {0, 21, 468, 523}},
                {"Cerrar", {449, 2, 16, 15}}, {"Image1", {3, 484, 462, 55}},
                {"Memo1", {5, 25, 455, 392}}, {"Memo2", {5, 424, 455, 53}}};
    for (const Row& row : rows) {
        auto* widget = Form2->findChild<QWidget*>(row.name);
        QVERIFY2(widget, row.name);
        QCOMPARE(widget->geometry(), row.geometry);
    }
    QCOMPARE(Form2->Label2->text(), QString("Acerca de Sigilano v1.0"));
    QCOMPARE(Form2->Label2->pos(), QPoint(5, 3));
    QCOMPARE(Form2->Memo1->font().family(), QString("MS Sans Serif"));

    const QStringList& lines = TForm2::AboutLines();
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines[0], QString("Programación y diseño:"));
    QCOMPARE(lines[7],
             QString("cifrado  de 256 bits (el mas alto), adoptado por el gobierno de los "
                     "Estados Unidos de Norte "));
    QCOMPARE(lines[28], QString("Dedicatoria:"));
    // Nine quoted lines end in one space, and so does the web domain of line 4.
    int endingInSpace = 0;
    for (const QString& line : lines)
        endingInSpace += line.endsWith(' ') && !line.endsWith("  ");
    QCOMPARE(endingInSpace, 10);
    QVERIFY(lines[3].endsWith(' '));
    QCOMPARE(Form2->Memo1->toPlainText(), lines.join('\n') + '\n');

    // The sample is real armoured text of a 145 to 160 byte message.
    const QStringList& sample = TForm2::SampleLines();
    QCOMPARE(sample.size(), 4);
    QCOMPARE(sample[0].size(), 64);
    QCOMPARE(sample[3].size(), 28);
    const std::string armoured = (sample.join("\r\n") + "\r\n").toStdString();
    const std::string message = sigilano::DecryptMessage(armoured, "sigilano");
    QCOMPARE(message, testutil::ReadFile(testutil::VectorPath("four-lines", "text")));
    QVERIFY(message.size() >= 145 && message.size() <= 160);

    // Read-only: text can be selected and copied, not changed.
    for (TMemo* memo : {Form2->Memo1, Form2->Memo2}) {
        QVERIFY(memo->isReadOnly());
        QVERIFY(memo->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

namespace {

// Opens the About window with `open` and runs `whileOpen` once it shows;
// `whileOpen` must close it. Watches for the Show event rather than polling
// with a timer, for the reason given at Answering.
void WithAboutWindow(const std::function<void()>& open, const std::function<void()>& whileOpen) {
    class Watcher : public QObject {
    public:
        explicit Watcher(const std::function<void()>& run) : run_(run) {}
        bool ran = false;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                QMetaObject::invokeMethod(
                    Form2,
                    [this] {
                        ran = QTest::qWaitForWindowActive(Form2);
                        run_();
                    },
                    Qt::QueuedConnection);
            return false;
        }

    private:
        std::function<void()> run_;
    } watcher(whileOpen);
    Form2->installEventFilter(&watcher);
    open();
    QTRY_VERIFY(watcher.ran);
    QTRY_VERIFY(!Form2->isVisible());
    Form2->removeEventFilter(&watcher);
}

} // namespace

void UiTest::aboutWindowRemembersPlaceAndFocus() {
    const QPoint centred = CentredOnDesktop(QSize(468, 544));
    QPoint firstPlace, secondPlace;
    QWidget* firstFocus = nullptr;
    QWidget* secondFocus = nullptr;
    WithAboutWindow([] { QTest::mouseClick(Form1->BitBtn5, Qt::LeftButton); },
                    [&] {
                        firstPlace = Form2->pos();
                        firstFocus = Form2->focusWidget();
                        QTRY_COMPARE(QApplication::focusWidget(), Form2->Memo1);
                        QTest::keyClick(Form2->Memo1, Qt::Key_Tab); // on to the sample
                        QCOMPARE(QApplication::focusWidget(), Form2->Memo2);
                        Form2->move(10, 20);
                        QTest::mouseClick(Form2->Cerrar, Qt::LeftButton);
                    });
    QVERIFY(ActivateMainWindow());
    WithAboutWindow([] { QTest::keyClick(Form1, Qt::Key_I, Qt::AltModifier); },
                    [&] {
                        secondPlace = Form2->pos();
                        secondFocus = Form2->focusWidget();
                        Form2->CerrarClick();
                    });
    QCOMPARE(firstPlace, centred);
    QCOMPARE(firstFocus, Form2->Memo1);
    QCOMPARE(secondPlace, QPoint(10, 20));
    QCOMPARE(secondFocus, Form2->Memo2);
}

void UiTest::aboutWindowIgnoresEnterAndEscape() {
    bool openAfterKeys = false;
    WithAboutWindow([] { QTest::mouseClick(Form1->BitBtn5, Qt::LeftButton); },
                    [&] {
                        QTest::keyClick(Form2, Qt::Key_Escape);
                        QTest::keyClick(Form2, Qt::Key_Return);
                        QTest::keyClick(Form2->Memo1, Qt::Key_Escape);
                        QTest::keyClicks(Form2->Memo1, "typing");
                        QTest::keyClick(Form2->Memo1, Qt::Key_Delete);
                        openAfterKeys = Form2->isVisible();
                        Form2->CerrarClick();
                    });
    QVERIFY(openAfterKeys);
    QCOMPARE(Form2->Memo1->toPlainText(), TForm2::AboutLines().join('\n') + '\n');
}

// --- moving, minimising, start-up and the end ---------------------------------------

namespace {

// Presses a mouse button on `widget`, moves the pointer by `by` on the
// screen in four steps and lets go.
void Drag(QWidget* widget, QPoint by, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint start = widget->rect().center();
    const QPoint startOnScreen = widget->mapToGlobal(start);
    QTest::mousePress(widget, button, {}, start);
    for (int step = 1; step <= 4; ++step) {
        const QPoint onScreen = startOnScreen + by * step / 4;
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(onScreen), onScreen, Qt::NoButton,
                         button, {});
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, button, {}, widget->mapFromGlobal(startOnScreen + by));
}

} // namespace

void UiTest::draggingByTheStripsMovesTheWindow() {
    struct Row {
        QWidget* pressed;
        bool moves;
    } rows[] = {{Form1->Titulo, true},     {Form1->Label2, true},  {Form1->Label1, true},
                {Form1->Minimizar, false}, {Form1->Status, false}, {Form1->Texto, false}};
    for (const Row& row : rows) {
        const QPoint before = Form1->pos();
        Drag(row.pressed, QPoint(40, 24),
             row.pressed == Form1->Label2 ? Qt::RightButton : Qt::LeftButton);
        if (row.moves)
            QVERIFY2(Form1->pos() != before, qPrintable(row.pressed->objectName()));
        else
            QCOMPARE(Form1->pos(), before);
        Form1->move(before);
    }
}

void UiTest::minimiseAndRestore() {
    Form1->Texto->setPlainText("sigue aquí");
    QTest::mouseClick(Form1->Minimizar, Qt::LeftButton);
    QTRY_VERIFY(Form1->isMinimized());
    Form1->showNormal();
    Form1->activateWindow();
    QTRY_VERIFY(!Form1->isMinimized());
    QCOMPARE(Memo(), QString::fromUtf8("sigue aquí"));
}

void UiTest::startupFailureShowsApplicationError() {
    TForm1* const realForm1 = Form1;
    int status = -1;
    const QList<Seen> seen = Answering(
        [&] {
            status = StartUp(*Application(), [] {
                throw sigilano::EInvalidOperation("Cannot load picture \":/resources/x.jpg\"");
            });
        },
        {});
    Form1 = realForm1;
    QCOMPARE(status, 1);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QString("Application Error"));
    QVERIFY2(seen[0].text.contains("EInvalidOperation") && seen[0].text.contains("x.jpg"),
             qPrintable(seen[0].text));
    QCOMPARE(seen[0].icon, QMessageBox::Critical);
}

void UiTest::closingTheMainWindowEndsTheLoop() {
    Form1->Texto->setPlainText("se pierde sin preguntar");
    bool closed = false;
    QTimer::singleShot(20, [&] { QTest::mouseClick(Form1->Cerrar, Qt::LeftButton); });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(99); }); // only if the close failed
    const int status = QCoreApplication::exec();
    closed = !Form1->isVisible();
    QCOMPARE(status, 0);
    QVERIFY(closed);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    CreateWindows();
    UiTest test;
    const int status = QTest::qExec(&test, argc, argv);
    delete Form1;
    return status;
}

#include "ui_test.moc"
