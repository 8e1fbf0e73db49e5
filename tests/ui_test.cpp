// The two windows, driven through their real widgets with clicks and keys on
// the offscreen platform. Modal boxes and dialogs are answered by a timer
// that finds the active modal widget, reads it and closes it.

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Look.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include "message/Errors.h"
#include "message/Message.h"
#include "message/Text.h"
#include "words/Words.h"

#include "FileFixtures.h"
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

#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QMimeData>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What a modal box showed before it was answered.
struct Seen {
    QString name; // the box's object name: InformationBox, ErrorBox, ...
    QString title;
    QString text;
    // Texts of the box's buttons in the order the box lists them; stays empty for a dialog that is
    // not a message box.
    QStringList buttons;
    // Only a message box sets this, so every other dialog records NoIcon.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList nameFilters;  // a file dialog's
    // Filled in by the queued answer rather than at the Show event, so it holds the place the
    // dialog stood once shown.
    QRect geometry;           // where it stood once shown
    bool busyPointer = false; // it showed the busy cursor
};

using Answer = std::function<void(QWidget*)>;

// A message box gets Return, which presses its default button. Any other dialog is rejected, which
// is how a file dialog is cancelled. A widget that is neither is left alone.
void PressDefault(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        QTest::keyClick(box, Qt::Key_Return);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
}

// Puts `path` in the name field as a user typing it there would, the field
// having the focus, and accepts. (selectFile leaves a focused field alone,
// and a field without the focus keeps the list's earlier selection beside
// the typed name.)
Answer ChooseFileAnswer(const QString& path) {
    // The lambda captures the path by value, so it outlives the caller's argument. It returns void
    // because QVERIFY returns from the enclosing function when it fails.
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // setFocus gives the focus at once only inside the active window, so the dialog is made
        // active first. Otherwise the field would get the focus only later, and the typed name
        // would sit beside the list's earlier selection.
        QApplication::setActiveWindow(dialog);
        name->setFocus(Qt::OtherFocusReason);
        name->setText(path);
        // accept is called through the meta-object by name, as a slot, the way a press of the
        // dialog's own button would call it.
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
    // The default waits for one modal per answer: two answers mean two modals, and no answers
    // still mean one.
    if (expected < 0) expected = std::max<int>(1, static_cast<int>(answers.size()));

    // Watches for boxes and dialogs being shown. An event filter rather than
    // a timer: a click from an access key comes from a timer itself, and
    // timers do not fire inside the modal loop it starts.
    class Watcher : public QObject {
    public:
        // One record for each top-level dialog shown, in the order they appeared.
        QList<Seen> seen;
        // Answers still to give. Each shown modal takes the first one, and once they run out it
        // gets PressDefault.
        QList<Answer> answers;

    protected:
        // Installed on the application, this sees every object's events. Only a Show on a
        // top-level dialog counts. Form2, the About window, is a dialog too, but it is left to
        // WithAboutWindow.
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
            // Answers are consumed strictly in order: the first shown modal gets the first answer,
            // the second gets the second, and so on.
            const Answer answer = answers.isEmpty() ? Answer(PressDefault) : answers.takeFirst();
            // The record is found again later by its index, not by a reference, because later
            // modals append to `seen` and may move its storage.
            const qsizetype index = seen.size() - 1;
            // Queued on the modal itself, so the answer runs once the modal's own event loop is
            // dispatching. Answering inside the Show event would close the dialog before exec had
            // started its loop.
            QMetaObject::invokeMethod(
                modal,
                [this, index, answer, modal] {
                    // Geometry and cursor are read just before answering, while the modal is on
                    // screen and any handler that set a busy cursor is still waiting for it.
                    seen[index].geometry = modal->geometry();
                    const QCursor* cursor = QGuiApplication::overrideCursor();
                    seen[index].busyPointer = cursor && cursor->shape() == Qt::WaitCursor;
                    // The answer closes the modal, and that ends the nested loop the action is
                    // blocked in.
                    answer(modal);
                },
                Qt::QueuedConnection);
            // Returning false lets the Show event reach the dialog as usual; the filter only
            // watches.
            return false;
        }
    } watcher;
    watcher.answers = std::move(answers);
    // Installed before the action runs, so dialogs created by the action are seen from their first
    // Show.
    qApp->installEventFilter(&watcher);
    action();
    QElapsedTimer waited;
    waited.start();
    // Polls until enough modals were seen and none is still open, or 5 seconds pass. qWait
    // processes events, so queued answers and delayed access-key clicks get to run. On a timeout
    // it returns what it has, and callers check the count.
    while ((watcher.seen.size() < expected || QApplication::activeModalWidget()) &&
           waited.elapsed() < 5000)
        QTest::qWait(10);
    // Removed before `watcher`, a local, is destroyed at the end of the function.
    qApp->removeEventFilter(&watcher);
    return watcher.seen;
}

// Makes the main window the active one, as the window manager would after a
// dialog closes. The offscreen platform delivers activation late, so a closed
// dialog's activation can arrive after it has gone: wait until it settles.
bool ActivateMainWindow() {
    // The main window must be found active on three checks in a row, 10 ms apart. If activation
    // moves away, for example on the second check, the count goes back to zero and activateWindow
    // is asked again.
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
    // Returns false if it never settled within 3 seconds; callers wrap it in QVERIFY.
    return QApplication::activeWindow() == Form1;
}

// The memo as Unicode text, with line breaks as '\n'.
QString Memo() {
    return Form1->Texto->toPlainText();
}

// Puts raw 8-bit bytes in the memo through the memo's own conversion, the same path a loaded file
// takes.
void SetMemo8(std::string_view bytes) {
    Form1->Texto->SetText8(bytes);
}

// Types the password key by key; QTest has keys only for ASCII, so other
// characters go in as an input method would put them.
void TypePassword(const QString& password) {
    // Cleared first, so each call replaces the password rather than adding to it.
    Form1->TPassword->clear();
    for (const QChar ch : password) {
        // ASCII goes through real key events, so the field's key handling runs. Other characters
        // are inserted at the cursor, as an input method's commit would put them.
        if (ch.unicode() < 128)
            QTest::keyClicks(Form1->TPassword, QString(ch));
        else
            Form1->TPassword->insert(QString(ch));
    }
}

} // namespace

// The test slots run in the order declared below. They all share the global windows Form1 and
// Form2. init runs before each slot and brings the main window back to a known state, and the last
// slot closes the main window for good.
class UiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void mainWindowLayout();
    void mainWindowTabOrder();
    void picturesAndIcon();

    void encryptAndDecryptRoundTrip();
    void windowArmourMatchesTheKnownVectors();
    void longMemoKeepsItsLinesExactly();
    void refusalsLeaveTheMemo_data();
    void refusalsLeaveTheMemo();
    void passwordCannotBeCopiedOrCut();

    void loadNormalisesLineBreaksAndCutsAtNul_data();
    void loadNormalisesLineBreaksAndCutsAtNul();
    void saveWritesTheBytesAndReplacesTheFile();
    void cancelledDialogsSaySo();
    void loadAndSaveFailuresAreReported();
    void saveFailingPartWayKeepsTheOldFile();
    void saveWritesTheFileAsWhatItIs_data();
    void saveWritesTheFileAsWhatItIs();

    void dialogsAreBuiltWhenAskedForAndKeepNothing();
    void dialogsReadNoFileToTellItsType();
    void offeredNameIsSelectedAndDialogIsWide();
    void fileFromCommandLineOrDropLoadsLikeTheButton();
    void utf8LetterLoadsConvertedOrIsRefused();
    void boxesShowThePointer();
    void busyCursorWhileLoading();
    void enterAndSpacePressTheFocusedButton();
    void screenReadersFindNamedControls();

    void aboutWindowLayoutAndText();
    void aboutWindowRemembersPlaceAndFocus();
    void aboutWindowIgnoresEnterAndEscape();

    void draggingByTheStripsMovesTheWindow();
    void minimiseAndRestore();
    void startupFailureShowsApplicationError();
    void closingTheMainWindowEndsTheLoop(); // last: the window stays closed

private:
    // Holds every file the tests make; it is removed with the test object.
    QTemporaryDir dir_;
    // Absolute path of `name` inside the temporary folder.
    QString Path(const QString& name) const { return dir_.filePath(name); }
};

// The main window is shown and activated once here and stays shown for all the tests until the
// last one.
void UiTest::initTestCase() {
    QVERIFY(dir_.isValid());
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// Activation comes first, because a previous test may have left a dialog or the About window
// active. Then the memo and password are emptied and the focus goes to the password, where each
// test expects to start.
void UiTest::init() {
    QVERIFY(ActivateMainWindow());
    Form1->Texto->clear();
    Form1->TPassword->clear();
    Form1->TPassword->setFocus();
}

// --- the main window's layout ------------------------------------------------------

void UiTest::mainWindowLayout() {
    // The main window has a fixed size, which every place in the table below relies on.
    QCOMPARE(Form1->size(), QSize(798, 656));
    QVERIFY(Form1->windowFlags() & Qt::FramelessWindowHint);
    // Twenty-three spaces separate the program's name from the rest of the caption.
    QCOMPARE(Form1->windowTitle(),
             QString("Sigilano") + QString(23, ' ') +
                 "Encriptación de Texto Segura - [Estandard AES - 256] Criptografía Simétrica");
    // The window is expected centred on the whole virtual desktop, clamped at 0. On a 1920 by 1080
    // desktop that is ((1920 - 798) / 2, (1080 - 656) / 2) = (561, 212).
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    QCOMPARE(Form1->pos(), QPoint(std::max(0, (screen.width() - 798) / 2),
                                  std::max(0, (screen.height() - 656) / 2)));

    // Each control: its place, what it says, its hint and the font it asks
    // for (the family it was designed with, at its size).
    const QString credits =
        QString("Diseño y programación: equipo de desarrollo de Sigilano - Diciembre de 2026"
                "                    Programa gratuito, de libre distribución");
    const QString title = QString("Sigilano v1.0  -  Encriptación de Texto Seguro - "
                                  "[Estandard AES - 256] Criptografía Simétrica");
    const QString memoHint = QString(
        "Escribe cualquier mensaje en esta área y oprime el botón de cifrado/descifrado para "
        "realizar la acción seleccionada");
    const QString passwordHint = "El password de Cifrado/Descifrado debera ser siempre el mismo";
    // One row per named control: its name, the objectName of its parent, its place, caption,
    // tooltip and font size and weight.
    struct Row {
        const char* name;
        const char* parent;
        QRect geometry; // a width or height of 0: the control's own
        QString caption;
        QString hint;
        int pixels;
        bool bold;
    } rows[] = {
        {"Status", "Form1", {0, 638, 798, 18}, "", "", 11, false},
        {"Titulo", "Form1", {0, 0, 798, 21}, "", "", 11, false},
        {"Minimizar", "Form1", {759, 2, 16, 15}, "", "", 11, false},
        {"Cerrar", "Form1", {777, 2, 16, 15}, "", "", 11, false},
        {"Label2", "Form1", {4, 3, 0, 0}, title, "", 11, true},
        {"Shape1", "Form1", {0, 21, 798, 617}, "", "", 11, false},
        {"Label1", "Form1", {3, 639, 0, 0}, credits, "", 11, true},
        {"Panel2", "Form1", {0, 21, 798, 617}, "", "", 11, false},
        {"Panel1", "Panel2", {602, 0, 196, 617}, "", "", 11, false},
        {"Image1", "Panel1", {16, 464, 161, 145}, "", "", 11, false},
        {"GroupBox1", "Panel1", {8, 3, 183, 45}, " Password - Cifrado/Descifrado ", "", 11, false},
        {"TPassword", "GroupBox1", {7, 16, 168, 0}, "", passwordHint, 11, false},
        {"BitBtn1", "Panel1", {7, 53, 181, 77}, "&Encriptar Mensaje", "", 11, true},
        {"BitBtn2", "Panel1", {7, 134, 181, 77}, "&DesEncriptar Mensaje", "", 11, true},
        {"BitBtn3", "Panel1", {7, 215, 181, 77}, "&Abrir Archivo Encriptado", "", 11, true},
        {"BitBtn4", "Panel1", {7, 297, 181, 77}, "&Guardar Archivo Encriptado", "", 11, true},
        {"BitBtn5", "Panel1", {7, 378, 181, 77}, "&Información del Programa", "", 11, true},
        {"Texto", "Panel2", {3, 2, 599, 612}, "", memoHint, 13, false},
    };
    // Each control is found by its object name anywhere under Form1. It is then checked for
    // parent, place, size, caption, hint and font.
    for (const Row& row : rows) {
        auto* widget = Form1->findChild<QWidget*>(row.name);
        QVERIFY2(widget, row.name);
        QCOMPARE(widget->parentWidget()->objectName(), QString(row.parent));
        QCOMPARE(widget->pos(), row.geometry.topLeft());
        // A width or height of 0 in the table leaves that dimension unchecked, for controls sized
        // by their own text.
        if (row.geometry.width() > 0) QCOMPARE(widget->width(), row.geometry.width());
        if (row.geometry.height() > 0) QCOMPARE(widget->height(), row.geometry.height());
        // Only labels, buttons and group boxes have a caption. For any other widget it stays
        // empty, so its row must hold "".
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) caption = group->title();
        QCOMPARE(caption, row.caption);
        QCOMPARE(widget->toolTip(), row.hint);
        QCOMPARE(widget->font().family(), QString("Tahoma"));
        QCOMPARE(widget->font().pixelSize(), row.pixels);
        QCOMPARE(widget->font().bold(), row.bold);
    }
    // 789 is the width left for the credits inside the 798-pixel status strip.
    QVERIFY2(Form1->Label1->width() <= 789, "the credits fit the status strip");
    QCOMPARE(Form1->Label2->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Stacking: the panels lie above the pictures, labels and the shape.
    const QObjectList& children = Form1->children();
    // The children list follows stacking order, later children lying above earlier ones. So these
    // three comparisons fix which control is drawn over which.
    QVERIFY(children.indexOf(Form1->Status) < children.indexOf(Form1->Titulo));
    QVERIFY(children.indexOf(Form1->Shape1) < children.indexOf(Form1->Label1));
    QVERIFY(children.indexOf(Form1->Label1) < children.indexOf(Form1->Panel2));

    for (const TBitBtn* button :
         {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4, Form1->BitBtn5}) {
        // Neither default nor auto-default, so Enter in the password field presses none of them;
        // mainWindowTabOrder checks this.
        QVERIFY(!button->isDefault() && !button->autoDefault());
        QCOMPARE(button->Glyph().size(), QSize(48, 48));
    }
    QCOMPARE(Form1->font().family(), QString("Tahoma"));
    QCOMPARE(Form1->font().pixelSize(), 11);

    // The password shows stars and gives nothing to copy.
    QCOMPARE(Form1->TPassword->echoMode(), QLineEdit::Password);
    // The style answers the password character as an int, hence the comparison with int('*').
    QCOMPARE(Form1->TPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  Form1->TPassword),
             int('*'));
    QCOMPARE(Form1->Texto->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(Form1->Texto->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // With tabChangesFocus, Tab leaves the memo instead of inserting a tab, which lets the tab
    // cycle below pass through it.
    QVERIFY(Form1->Texto->tabChangesFocus());
}

// Seven Tabs from the password visit the five buttons and the memo and come back to the password.
void UiTest::mainWindowTabOrder() {
    Form1->TPassword->setFocus();
    QCOMPARE(QApplication::focusWidget(), Form1->TPassword);
    const QWidget* cycle[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3,  Form1->BitBtn4,
                              Form1->BitBtn5, Form1->Texto,   Form1->TPassword};
    for (const QWidget* next : cycle) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Backtab from the password goes back one step, to the memo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Form1->Texto);

    // Enter in the password field presses no button.
    TypePassword("x");
    // init emptied the memo, so an empty memo afterwards shows that no encryption ran.
    QTest::keyClick(Form1->TPassword, Qt::Key_Return);
    QCOMPARE(Memo(), QString());
}

void UiTest::picturesAndIcon() {
    // `resource` refers to the named resource constants, which outlive the table. Rows of 48 by 48
    // are the button glyphs.
    struct Row {
        const QString& resource;
        QSize size;
    } rows[] = {{kTitleStripPicture, {1, 21}}, {kMinimisePicture, {16, 15}},
                {kClosePicture, {16, 15}},     {kEmblemPicture, {400, 387}},
                {kBannerPicture, {900, 75}},   {kEncryptGlyph, {48, 48}},
                {kDecryptGlyph, {48, 48}},     {kOpenGlyph, {48, 48}},
                {kSaveGlyph, {48, 48}},        {kAboutGlyph, {48, 48}}};
    for (const Row& row : rows) {
        // A reader is used rather than a plain QImage, so that on failure its errorString says
        // why.
        QImageReader reader(row.resource);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(row.resource + ": " + reader.errorString()));
        QCOMPARE(image.size(), row.size);
        // The pictures carry no alpha; the glyphs mark their see-through colour by white instead.
        QVERIFY(!image.hasAlphaChannel());
        // Every glyph keeps white in its lower-left corner: its see-through colour.
        if (row.size == QSize(48, 48)) QCOMPARE(image.pixelColor(0, 47), QColor(Qt::white));
    }
    // Both pictures of the JPEG format come through Qt's JPEG plugin.
    QCOMPARE(QImageReader(kEmblemPicture).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(kBannerPicture).format(), QByteArray("jpeg"));

    // Every row of the one-pixel-wide title strip is compared with the table, the alpha byte
    // masked off by & 0xFFFFFF.
    const QImage strip(kTitleStripPicture);
    const QRgb rows21[] = {0x9C0607, 0x4B0706, 0x510708, 0x580706, 0x5F0706, 0x660607, 0x6D0607,
                           0x730707, 0x7A0607, 0x810608, 0x870706, 0x8E0606, 0x930706, 0x9B0707,
                           0xA10707, 0xA90705, 0xAF0707, 0xB60608, 0xBD0608, 0x5E0302, 0x9C0607};
    for (int y = 0; y < 21; ++y)
        QCOMPARE(strip.pixel(0, y) & 0xFFFFFF, rows21[y]);
    // Three sample pixels of the close picture, again with the alpha masked off.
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
        // Each icon image is 32 bits deep with an alpha channel, unlike the pictures above.
        QCOMPARE(image.depth() == 32 && image.hasAlphaChannel(), true);
    }
    QVERIFY(!QApplication::windowIcon().isNull());
}

// --- encrypt and decrypt -------------------------------------------------------------

void UiTest::encryptAndDecryptRoundTrip() {
    // Non-ASCII letters, a blank line and leading and trailing spaces, so that all of them must
    // survive the round trip.
    const QString text = QString::fromUtf8("Mañana a las 8:\nen el café €\n\n  última línea  ");
    Form1->Texto->setPlainText(text);
    TypePassword("contraseña secreta");
    // Alt+E is the access key of "&Encriptar Mensaje". Its click comes a moment later, hence the
    // QTRY below.
    QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
    // The expected armour is computed with the library from the memo's 8-bit bytes: one byte per
    // character and each line break as CR LF.
    const std::string expected =
        sigilano::EncryptMessage("Ma\xF1"
                                 "ana a las 8:\r\nen el caf\xE9 \x80\r\n\r\n  \xFAltima l\xEDnea  ",
                                 "contrase\xF1"
                                 "a secreta");
    QTRY_COMPARE(Form1->Texto->Text8(), expected);
    // Encrypting leaves the password in its field for the next action.
    QCOMPARE(Form1->TPassword->text(), QString::fromUtf8("contraseña secreta"));

    // Alt+D, the access key of "&DesEncriptar Mensaje", undoes the encryption.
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
    // Space on the focused button presses it, like a click.
    QTest::keyClick(Form1->BitBtn1, Qt::Key_Space);
    QTRY_COMPARE(Memo(), QString("AAAAAA==\n"));
}

// For each named vector, the armour the window makes from the vector's text and password must
// equal the stored armoured file byte for byte.
void UiTest::windowArmourMatchesTheKnownVectors() {
    for (const char* name : {"sixteen", "four-lines", "space"}) {
        const std::string text = testutil::ReadFile(testutil::VectorPath(name, "text"));
        const std::string password = testutil::ReadFile(testutil::VectorPath(name, "password"));
        SetMemo8(text);
        // fromLatin1 turns each byte of the password file into one character.
        TypePassword(QString::fromLatin1(password.data(), qsizetype(password.size())));
        QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
        QCOMPARE(Form1->Texto->Text8(), testutil::ReadFile(testutil::VectorPath(name, "armoured")));
    }
}

void UiTest::longMemoKeepsItsLinesExactly() {
    // A long text shows, reads back and copies as exactly its lines,
    // however the memo holds them.
    std::string text;
    // 5000 lines, each ending in CR LF, then two empty lines and a last line "fin" with no break
    // after it.
    for (int line = 0; line < 5000; ++line)
        text += "l\xEDnea " + std::to_string(line) + "\r\n";
    text += "\r\n\r\nfin";
    SetMemo8(text);
    // Read back as 8-bit, the text must come out byte for byte, CR LF pairs included.
    QCOMPARE(Form1->Texto->Text8(), text);

    Form1->Texto->selectAll();
    Form1->Texto->copy();
    const QString copied = QGuiApplication::clipboard()->text();
    // Copying must give '\n' breaks and no Unicode line separators. That is 5000 line breaks plus
    // the two before "fin", 5002 in all.
    QCOMPARE(copied.count(QChar::LineSeparator), 0);
    QCOMPARE(copied.count('\n'), 5002);

    // Encrypting and then decrypting the long text must restore it exactly.
    TypePassword("p");
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    QCOMPARE(Form1->Texto->Text8(), text);
}

// One row per refusal: the memo and password set before, the button pressed, the box expected, and
// where the focus must end.
void UiTest::refusalsLeaveTheMemo_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");          // the box's object name
    QTest::addColumn<QString>("text");         // the box's whole text, when it is fixed
    QTest::addColumn<QStringList>("mentions"); // what the box's text must name
    QTest::addColumn<QStringList>("hides");    // what it must never show
    QTest::addColumn<QString>("focus");        // where the focus is afterwards
    // The box text for a missing password; both buttons show it.
    const QString noPassword = "Se requiere de un password para continuar";
    const QString readError = "Stream read error.";
    QTest::newRow("no password, encrypt")
        << "sin tocar"
        << ""
        << "BitBtn1"
        << "InformationBox" << noPassword << QStringList() << QStringList() << "TPassword";
    QTest::newRow("no password, decrypt")
        << "sin tocar"
        << ""
        << "BitBtn2"
        << "InformationBox" << noPassword << QStringList() << QStringList() << "TPassword";
    // Decrypting an empty, non-base64 or too short memo shows an error box with a fixed text, and
    // the focus stays on the pressed button.
    QTest::newRow("empty memo") << ""
                                << "p"
                                << "BitBtn2"
                                << "ErrorBox" << readError << QStringList() << QStringList()
                                << "BitBtn2";
    QTest::newRow("not base64") << "no#es#base64"
                                << "p"
                                << "BitBtn2"
                                << "ErrorBox" << readError << QStringList() << QStringList()
                                << "BitBtn2";
    QTest::newRow("short armour") << "Zm9v"
                                  << "p"
                                  << "BitBtn2"
                                  << "ErrorBox" << readError << QStringList() << QStringList()
                                  << "BitBtn2";
    QTest::newRow("character outside the set")
        << QString::fromUtf8("línea uno\nok 中 fin") << "p"
        << "BitBtn1"
        << "InformationBox" << QString()
        << QStringList{"U+4E2D", QString::fromUtf8("línea 2, columna 4")} << QStringList()
        << "BitBtn1";
    // The box for a bad password must show neither the password nor the refused character.
    QTest::newRow("password outside the set")
        << "texto" << QString::fromUtf8("clave中") << "BitBtn1"
        << "InformationBox" << QString() << QStringList()
        << QStringList{"clave", QString::fromUtf8("中")} << "BitBtn1";
}

void UiTest::refusalsLeaveTheMemo() {
    QFETCH(QString, memo);
    QFETCH(QString, password);
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, mentions);
    QFETCH(QStringList, hides);
    QFETCH(QString, focus);
    Form1->Texto->setPlainText(memo);
    TypePassword(password);
    // The button is looked up by its object name from the row.
    auto* pressed = Form1->findChild<TBitBtn*>(button);
    pressed->setFocus();
    // No answers are given, so the single box is answered with its default button.
    const QList<Seen> seen =
        Answering([pressed] { QTest::mouseClick(pressed, Qt::LeftButton); }, {});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, box);
    // Every box carries the application's title.
    QCOMPARE(seen[0].title, Application()->Title());
    if (!text.isEmpty()) QCOMPARE(seen[0].text, text);
    for (const QString& named : mentions)
        QVERIFY2(seen[0].text.contains(named), qPrintable(seen[0].text));
    for (const QString& secret : hides)
        QVERIFY2(!seen[0].text.contains(secret), qPrintable(seen[0].text));
    // An information box answers "OK", the error box "Aceptar".
    const bool error = box == "ErrorBox";
    QCOMPARE(seen[0].buttons, QStringList{error ? "Aceptar" : "OK"});
    QCOMPARE(seen[0].icon, error ? QMessageBox::Critical : QMessageBox::NoIcon);
    // The refused action must have left the memo exactly as it was.
    QCOMPARE(Memo(), memo);
    // QTRY, because the focus comes back only after the box has closed and the main window is
    // active again.
    QTRY_COMPARE(QApplication::focusWidget(), Form1->findChild<QWidget*>(focus));

    // The program goes on: the next click works as usual.
    Form1->Texto->clear();
    TypePassword("p");
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QCOMPARE(Memo(), QString("AAAAAA==\n"));
}

void UiTest::passwordCannotBeCopiedOrCut() {
    // The clipboard is seeded, so any copy or cut from the password would replace "antes".
    QGuiApplication::clipboard()->setText("antes");
    TypePassword("secreto");
    Form1->TPassword->selectAll();
    // The keyboard shortcuts are tried first, then the slots called directly below.
    QTest::keyClick(Form1->TPassword, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(Form1->TPassword, Qt::Key_X, Qt::ControlModifier);
    // Typed again, because the Ctrl+X above may have taken the text away.
    TypePassword("secreto");
    Form1->TPassword->selectAll();
    Form1->TPassword->copy();
    Form1->TPassword->cut(); // takes the selection away without copying it
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("antes"));
    // With dragging disabled, the selected password cannot leave the field by drag and drop
    // either.
    QVERIFY(!Form1->TPassword->dragEnabled());
}

// --- load and save ----------------------------------------------------------------------

void UiTest::loadNormalisesLineBreaksAndCutsAtNul_data() {
    // Each row gives the file's bytes and the memo's 8-bit text after loading. In "LF CR", the LF
    // and the CR each count as a break, giving two CR LF pairs.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("memo"); // the memo's 8-bit text afterwards
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF only") << QByteArray("a\nb\nc") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The load stops at the first NUL byte, so only what comes before it reaches the memo. The
    // "UTF-16" row keeps just the three bytes before its first NUL.
    QTest::newRow("NUL") << QByteArray("antes\0despues", 13) << QByteArray("antes");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEh\0i\0", 6) << QByteArray("\xFF\xFEh");
    QTest::newRow("8-bit") << QByteArray("ca\xF1\xF3n \x80\xA0")
                           << QByteArray("ca\xF1\xF3n \x80\xA0");
}

void UiTest::loadNormalisesLineBreaksAndCutsAtNul() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, memo);
    // The memo holds text first, so a load that did nothing would show up.
    Form1->Texto->setPlainText("antes de cargar");
    testutil::WriteFile(Path("in.txt").toStdString(), file.toStdString());
    // Alt+A is the access key of "&Abrir Archivo Encriptado".
    const QList<Seen> seen = Answering([] { QTest::keyClick(Form1, Qt::Key_A, Qt::AltModifier); },
                                       {ChooseFileAnswer(Path("in.txt"))});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("OpenDialog1"));
    // The open dialog offers text files only.
    QCOMPARE(seen[0].nameFilters, QStringList{"Archivo de Texto (*.txt)"});
    QCOMPARE(QByteArray::fromStdString(Form1->Texto->Text8()), memo);
}

// The target holds older and longer content, so a save that kept any of the old bytes would show
// them after the new text.
void UiTest::saveWritesTheBytesAndReplacesTheFile() {
    const std::string target = Path("out.txt").toStdString();
    testutil::WriteFile(target, "an older and longer content that must go");
    const std::string text = "l\xEDnea 1\r\nl\xEDnea 2\r\n";
    SetMemo8(text);
    // Alt+G is the access key of "&Guardar Archivo Encriptado".
    const QList<Seen> seen = Answering([] { QTest::keyClick(Form1, Qt::Key_G, Qt::AltModifier); },
                                       {ChooseFileAnswer(Path("out.txt"))});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("SaveDialog1"));
    QCOMPARE(seen[0].nameFilters, QStringList{"Archivo de Texto (*.txt)"});
    QCOMPARE(testutil::ReadFile(target), text);

    // Loading what was saved gives the same text, one final CR LF included.
    Form1->Texto->clear();
    // Loading the saved file back must give the same bytes.
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {ChooseFileAnswer(Path("out.txt"))});
    QCOMPARE(Form1->Texto->Text8(), text);

    // An empty memo saves an empty file; a name without suffix gets ".txt";
    // the dialog offers the path it confirmed last.
    Form1->Texto->clear();
    // The chosen name has no suffix, and ".txt" must be added to it.
    Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
              {ChooseFileAnswer(Path("vacio"))});
    QCOMPARE(QFileInfo(Path("vacio.txt")).size(), 0);
    // The save dialog remembers the name with its suffix.
    QCOMPARE(Form1->SaveDialog1->FileName(), Path("vacio.txt"));
    QList<QString> offered;
    // The first answer records what the dialog offers and cancels. The cancel brings up a box,
    // which PressDefault answers.
    Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
              {[&offered](QWidget* modal) {
                   offered = qobject_cast<QFileDialog*>(modal)->selectedFiles();
                   qobject_cast<QFileDialog*>(modal)->reject();
               },
               PressDefault});
    QCOMPARE(offered, QList<QString>{Path("vacio.txt")});
}

// Cancelling either dialog is reported in an information box, so each button opens two modals, and
// the memo is untouched.
void UiTest::cancelledDialogsSaySo() {
    Form1->Texto->setPlainText("queda igual");
    struct Row {
        TBitBtn* button;
        QString message;
    } rows[] = {{Form1->BitBtn3, "Error al cargar el archivo"},
                {Form1->BitBtn4, "Error al guardar el archivo"}};
    // The same check for the open button and then for the save button.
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

// Opening a missing file and saving into a missing folder each show the dialog and then an error
// box with the system's message.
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
    // The failed save created no folder along the way.
    QVERIFY(!QFileInfo::exists(Path("falta")));

    // A file that is chosen and then vanishes before it is opened.
    testutil::WriteFile(Path("se-va.txt").toStdString(), "contenido");
    // The file is selected and then removed before accept, so the load meets a file that was there
    // when chosen.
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
}

// 100000 bytes to save against a size limit of 4096, so the write fails part-way.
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
    // The limit is restored at once, before any check, so the later tests can write freely.
    setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].text, QString("Stream write error."));
    QCOMPARE(testutil::ReadFile(target), std::string("el contenido anterior"));
    // No other file starting with the target's name may be left beside it after the failure.
    const QStringList left = QDir(dir_.path()).entryList({"grande.txt*"}, QDir::Files);
    QCOMPARE(left, QStringList{"grande.txt"});
}

// What the chosen name is decides how the save writes it; each row makes a
// folder "caso" holding "carta.txt" (the file saved onto, 0600) and what
// the row needs, and checks afterwards what the save must not have changed.
void UiTest::saveWritesTheFileAsWhatItIs_data() {
    // Each kind is a form the chosen name can take; the test body sets it up.
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("hard link") << "hardlink";
    QTest::newRow("mode 0600") << "mode";
    QTest::newRow("read-only folder") << "readonly";
}

void UiTest::saveWritesTheFileAsWhatItIs() {
    QFETCH(QString, kind);
    // A folder of its own per row, so the rows' files never meet.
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
        // The link's target is relative, so it resolves to carta.txt inside the same folder.
        QVERIFY(QFile::link("carta.txt", folder + "/enlace.txt"));
        chosen = folder + "/enlace.txt";
    } else if (kind == "hardlink") {
        // A second name for the same inode; the save must be seen through both names.
        QCOMPARE(::link(file.c_str(), (folder + "/otro.txt").toLocal8Bit().constData()), 0);
    } else if (kind == "fifo") {
        chosen = folder + "/tubo.txt";
        // A FIFO as the chosen name. The reader object is started for text.size() bytes, so that
        // whatever the save writes into the FIFO can be collected.
        QCOMPARE(::mkfifo(chosen.toLocal8Bit().constData(), 0600), 0);
        reader.emplace(chosen.toStdString(), text.size());
    } else if (kind == "readonly") {
        ::chmod(dir_.path().toLocal8Bit().constData(), 0755); // for nobody to reach it
        testutil::FileAccessAsNobody::GiveAway(file);
        ::chmod(folder.toLocal8Bit().constData(), 0555);
    }
    // Inode and mode before the save, compared with the same values afterwards.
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
    // Access is given back and permissions restored before any check, so a failing check still
    // leaves a folder the temporary directory can remove.
    nobody.reset();
    ::chmod(folder.toLocal8Bit().constData(), 0755);
    // Only the save dialog was shown: a save that reported an error would add a box.
    QCOMPARE(seen.size(), 1); // the dialog, and no error box
    struct stat after {};
    ::stat(file.c_str(), &after);

    // For the FIFO, the bytes went to its reader, the FIFO is still a FIFO, and carta.txt kept its
    // old content.
    if (kind == "fifo") {
        QCOMPARE(reader->Take(), text);
        QVERIFY(QFileInfo(chosen).isSymbolicLink() == false);
        struct stat fifo {};
        ::stat(chosen.toLocal8Bit().constData(), &fifo);
        QVERIFY(S_ISFIFO(fifo.st_mode));
        QCOMPARE(testutil::ReadFile(file), std::string("el texto en claro"));
    } else {
        QCOMPARE(testutil::ReadFile(file), text);
        // The file saved onto keeps its permission bits.
        QCOMPARE(after.st_mode & 07777, 0600u);
    }
    if (kind == "symlink") QVERIFY(QFileInfo(chosen).isSymLink());
    if (kind == "hardlink") {
        QCOMPARE(testutil::ReadFile((folder + "/otro.txt").toStdString()), text);
        // The other name sees the new text and the inode is the same, so the file was written in
        // place.
        QCOMPARE(after.st_ino, before.st_ino);
    }
    // In the read-only folder the file is still the same inode.
    if (kind == "readonly") QCOMPARE(after.st_ino, before.st_ino);
    // Nothing beside what the row made.
    const QStringList expected = kind == "symlink"    ? QStringList{"carta.txt", "enlace.txt"}
                                 : kind == "hardlink" ? QStringList{"carta.txt", "otro.txt"}
                                 : kind == "fifo"     ? QStringList{"carta.txt", "tubo.txt"}
                                                      : QStringList{"carta.txt"};
    // The folder's whole listing, hidden and system entries included, must hold only what the row
    // made.
    QCOMPARE(QDir(folder).entryList(
                 QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             expected);
}

// --- the file dialogs, loading, boxes, keys and screen readers ------------------------

namespace {

// Every entry, hidden ones included, of the folder named by the environment variable. main points
// HOME and XDG_CONFIG_HOME at empty temporary folders.
QStringList Written(const char* variable) {
    return QDir(qEnvironmentVariable(variable))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// The dialogs must not start in the folder named by the shared settings file, and must not write
// that file.
void UiTest::dialogsAreBuiltWhenAskedForAndKeepNothing() {
    // A settings file of the dialogs, shared by every Qt program, pointing at
    // a folder: nothing lists it, and nothing writes the file.
    const QString shared = qEnvironmentVariable("XDG_CONFIG_HOME") + "/QtProject.conf";
    testutil::WriteFile(shared.toStdString(), "[FileDialog]\nlastVisited=file:///proc\n");
    // Building the wrapper alone creates no QFileDialog.
    TFileDialog fresh(Form1, "Fresh", QFileDialog::AcceptOpen);
    QVERIFY(!fresh.Dialog());
    for (TBitBtn* button : {Form1->BitBtn3, Form1->BitBtn4})
        Answering([button] { QTest::mouseClick(button, Qt::LeftButton); },
                  {[](QWidget* modal) {
                       auto* dialog = qobject_cast<QFileDialog*>(modal);
                       // Each dialog, built on first use, must not start in /proc.
                       QVERIFY(dialog->directory().absolutePath() != "/proc");
                       dialog->reject();
                   },
                   PressDefault});
    // A dialog writes its settings when it is destroyed; the next use builds
    // it again.
    delete Form1->OpenDialog1->Dialog();
    QVERIFY(!Form1->OpenDialog1->Dialog());
    // The shared file is byte for byte as written, even after a dialog has been destroyed.
    QCOMPARE(testutil::ReadFile(shared.toStdString()),
             std::string("[FileDialog]\nlastVisited=file:///proc\n"));
    QFile::remove(shared);
    // After the shared file is removed, HOME and the configuration folder must be empty again.
    QCOMPARE(Written("HOME"), QStringList());
    QCOMPARE(Written("XDG_CONFIG_HOME"), QStringList());
}

void UiTest::dialogsReadNoFileToTellItsType() {
    // Opening a FIFO blocks until someone writes to it: a type taken from
    // the content would never come.
    const QString fifo = Path("tubo.txt");
    // A FIFO in the temporary folder, which the dialogs will list.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QFileDialog* dialog = nullptr;
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {[&dialog](QWidget* modal) {
                   dialog = qobject_cast<QFileDialog*>(modal);
                   dialog->reject();
               },
               PressDefault});
    // The cancelled dialog is still alive here, and its icon provider is borrowed for the checks
    // below.
    QVERIFY(dialog && dialog->iconProvider());
    const QAbstractFileIconProvider* provider = dialog->iconProvider();
    testutil::WriteFile(Path("tipo.txt").toStdString(), "texto");
    const QString plain = Path("tipo.txt");
    // Asking a type is done on another thread, so a provider that blocks opening the FIFO hangs
    // only that thread, and the wait below can time out.
    auto typed = std::async(std::launch::async, [provider, fifo, plain] {
        return std::make_pair(provider->type(QFileInfo(fifo)), provider->type(QFileInfo(plain)));
    });
    if (typed.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the reader go before failing.
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
        QFAIL("telling a FIFO's type read it");
    }
    // A plain file still gets a type, so the provider does work.
    QVERIFY(!typed.get().second.isEmpty());
    QFile::remove(fifo);
}

void UiTest::offeredNameIsSelectedAndDialogIsWide() {
    // The name the save dialog is to offer on its next opening.
    Form1->SaveDialog1->SetFileName(Path("ofrecido.txt"));
    QString shown, selected;
    bool focused = false;
    QSize size;
    Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
              {[&](QWidget* modal) {
                   auto* name = modal->findChild<QLineEdit*>("fileNameEdit");
                   shown = name->text();
                   selected = name->selectedText();
                   focused = modal->focusWidget() == name;
                   size = modal->size();
                   QTest::keyClicks(name, "nuevo.txt");
                   shown += " -> " + name->text();
                   qobject_cast<QDialog*>(modal)->reject();
               },
               PressDefault});
    QVERIFY(!selected.isEmpty());
    // All of the offered name is selected, not just part of it.
    QCOMPARE(selected, shown.section(" -> ", 0, 0));
    QVERIFY(focused);
    // Typing replaced the selected name, so the field holds only what was typed.
    QCOMPARE(shown.section(" -> ", 1), QString("nuevo.txt"));
    // The dialog is at least the size the wrapper asks for.
    QVERIFY(size.width() >= TFileDialog::kSize.width() &&
            size.height() >= TFileDialog::kSize.height());
}

void UiTest::fileFromCommandLineOrDropLoadsLikeTheButton() {
    testutil::WriteFile(Path("linea.txt").toStdString(), "una\nl\xEDnea\r");
    // Loading by path, as from the command line. The lone LF and the trailing lone CR each become
    // a line break in the memo.
    Form1->OpenFile(Path("linea.txt"));
    QCOMPARE(Memo(), QString::fromUtf8("una\nlínea\n"));
    // A path loaded this way is remembered by both dialogs, as one chosen in the open dialog would
    // be.
    QCOMPARE(Form1->OpenDialog1->FileName(), Path("linea.txt"));
    QCOMPARE(Form1->SaveDialog1->FileName(), Path("linea.txt"));

    // Dropped on the memo: a file loads the same way; text is inserted.
    testutil::WriteFile(Path("soltado.txt").toStdString(), "soltado");
    // Sends enter, move and drop straight to the memo's viewport at its centre, and returns
    // whether the drop was accepted.
    const auto drop = [](QMimeData* data) {
        QWidget* target = Form1->Texto->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    };
    // A file URL loads the file and replaces the memo.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(Path("soltado.txt"))});
    QVERIFY(drop(&file));
    QTRY_COMPARE(Memo(), QString("soltado"));
    QCOMPARE(Form1->SaveDialog1->FileName(), Path("soltado.txt"));
    // Plain text is inserted into "ab", giving three characters.
    QMimeData text;
    text.setText("X");
    Form1->Texto->setPlainText("ab");
    QVERIFY(drop(&text));
    QVERIFY(Memo().contains('X') && Memo().size() == 3);

    // A file that cannot be opened: the error box (start-up runs it through
    // the event dispatch), the memo as it was.
    const QList<Seen> seen = Answering(
        [this] { Dispatch([this] { Form1->OpenFile(Path("no-existe.txt")); }); }, {PressDefault});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("ErrorBox"));
    QVERIFY(Memo().contains('X'));
}

// A UTF-8 file whose characters all fit the 8-bit set loads converted: the two-byte sequence
// becomes one byte, and LF becomes CR LF.
void UiTest::utf8LetterLoadsConvertedOrIsRefused() {
    testutil::WriteFile(Path("utf8.txt").toStdString(), "canci\xC3\xB3n\n");
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {ChooseFileAnswer(Path("utf8.txt"))});
    QCOMPARE(Form1->Texto->Text8(), std::string("canci\xF3n\r\n"));

    // The second line holds a character outside the set, so the load is refused with an
    // information box and the memo keeps the earlier text.
    testutil::WriteFile(Path("chino.txt").toStdString(), "hola\n\xE4\xB8\xAD");
    const QList<Seen> seen = Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
                                       {ChooseFileAnswer(Path("chino.txt")), PressDefault}, 2);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].name, QString("InformationBox"));
    QVERIFY2(seen[1].text.contains("U+4E2D") && seen[1].text.contains("2"),
             qPrintable(seen[1].text));
    QCOMPARE(Form1->Texto->Text8(), std::string("canci\xF3n\r\n"));
}

void UiTest::boxesShowThePointer() {
    Form1->Texto->setPlainText("x");
    // With the password empty, as init left it, each button shows the missing-password box without
    // the busy cursor.
    for (TBitBtn* button : {Form1->BitBtn1, Form1->BitBtn2}) {
        const QList<Seen> seen =
            Answering([button] { QTest::mouseClick(button, Qt::LeftButton); }, {});
        QCOMPARE(seen.size(), 1);
        // Where it stands is checked under a real X server (end-to-end).
        QVERIFY(!seen[0].busyPointer);
    }
    // An error box during long work shows the pointer; the busy cursor is
    // gone once the handler has left, error or not.
    TypePassword("p");
    Form1->Texto->clear();
    const QList<Seen> seen =
        Answering([] { QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); }, {});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, QString("Stream read error."));
    QVERIFY(!seen[0].busyPointer);
    // No override cursor is left once the handler is done.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Loading from a FIFO blocks until another thread writes it, so the cursor can be seen during the
// load.
void UiTest::busyCursorWhileLoading() {
    // The load blocks reading a FIFO until another thread writes it; that
    // thread sees the cursor the user sees meanwhile.
    const QString fifo = Path("lento.txt");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // -1 means the writer saw no override cursor.
    std::atomic<int> shape{-1};
    std::thread writer([&] {
        // Opening the write end blocks until the load has opened the read end.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        // The reader has opened its end; it is inside the load now.
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) shape = cursor->shape();
        (void)!::write(fd, "lento", 5);
        ::close(fd);
    });
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); }, {ChooseFileAnswer(fifo)});
    // Joined before the check, so `shape` holds the writer's observation.
    writer.join();
    QCOMPARE(shape.load(), int(Qt::WaitCursor));
    QCOMPARE(Memo(), QString("lento"));
    QVERIFY(!QGuiApplication::overrideCursor());
    QFile::remove(fifo);
}

// Return, keypad Enter and Space on each of the two buttons, six presses in all, each answered by
// the missing-password box.
void UiTest::enterAndSpacePressTheFocusedButton() {
    // With the password empty, a pressed encrypt or decrypt button says so.
    for (TBitBtn* button : {Form1->BitBtn1, Form1->BitBtn2})
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            button->setFocus();
            const QList<Seen> seen =
                Answering([button, key] { QTest::keyClick(button, key); }, {}, 1);
            QVERIFY2(seen.size() == 1 && seen[0].text == Say(words::kPasswordRequired),
                     qPrintable(button->objectName() + " " + QString::number(key)));
            // After each box the main window is made active again before the next press.
            QVERIFY(ActivateMainWindow());
        }
}

namespace {

// Depth-first list of an accessible node and all its descendants, the root first.
QList<QAccessibleInterface*> AccessibleTree(QAccessibleInterface* node) {
    QList<QAccessibleInterface*> all{node};
    for (int i = 0; i < node->childCount(); ++i)
        all += AccessibleTree(node->child(i));
    return all;
}

} // namespace

// Every focusable accessible node in both windows must carry a name.
void UiTest::screenReadersFindNamedControls() {
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2)}) {
        for (QAccessibleInterface* node :
             AccessibleTree(QAccessible::queryAccessibleInterface(window))) {
            if (node->state().focusable)
                QVERIFY2(!node->text(QAccessible::Name).isEmpty(),
                         qPrintable(node->object()->objectName()));
        }
    }
    const auto of = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    // The close and minimise pictures act as buttons that offer a press action.
    for (TImage* picture : {Form1->Cerrar, Form1->Minimizar, Form2->Cerrar}) {
        QCOMPARE(of(picture)->role(), QAccessible::Button);
        QVERIFY(of(picture)->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
    QCOMPARE(of(Form1->Cerrar)->text(QAccessible::Name), QString("Cerrar"));
    QCOMPARE(of(Form1->Minimizar)->text(QAccessible::Name), QString("Minimizar"));
    QCOMPARE(of(Form1->Texto)->text(QAccessible::Name), QString("Mensaje"));
    QCOMPARE(of(Form1->TPassword)->text(QAccessible::Name), QString("Password"));
    QVERIFY(of(Form1->TPassword)->state().passwordEdit);
    // Decorative pictures report the graphic role, a fixed description and no actions.
    for (TImage* picture : {Form1->Status, Form1->Titulo, Form1->Image1, Form2->Image1}) {
        QCOMPARE(of(picture)->role(), QAccessible::Graphic);
        QCOMPARE(of(picture)->text(QAccessible::Description), Say(words::kDecorativePicture));
        QVERIFY(of(picture)->actionInterface()->actionNames().isEmpty());
    }

    // Pressed by a screen reader, the minimise picture minimises.
    of(Form1->Minimizar)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(Form1->isMinimized());
    Form1->showNormal();
    QTRY_VERIFY(!Form1->isMinimized());
}

// --- the About window ------------------------------------------------------------------

void UiTest::aboutWindowLayoutAndText() {
    // The About window has a fixed size and is hidden until asked for.
    QCOMPARE(Form2->size(), QSize(468, 544));
    QVERIFY(Form2->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(Form2->windowTitle(), QString("Acerca del programa"));
    QVERIFY(!Form2->isVisible());
    struct Row {
        const char* name;
        QRect geometry; // an empty size: the text's own
        QString caption;
        const char* family;
        bool bold;
    } rows[] = {{"Titulo", {0, 0, 468, 21}, "", "MS Sans Serif", false},
                {"Shape1", {0, 21, 468, 523}, "", "MS Sans Serif", false},
                {"Cerrar", {449, 2, 16, 15}, "", "MS Sans Serif", false},
                {"Label2", {5, 3, 0, 0}, "Acerca de Sigilano v1.0", "Tahoma", true},
                {"Image1", {3, 484, 462, 55}, "", "MS Sans Serif", false},
                {"Memo1", {5, 25, 455, 392}, "", "MS Sans Serif", false},
                {"Memo2", {5, 424, 455, 53}, "", "MS Sans Serif", false}};
    // Checks place, size unless empty, label caption, font family, size and weight for each named
    // child.
    for (const Row& row : rows) {
        auto* widget = Form2->findChild<QWidget*>(row.name);
        QVERIFY2(widget, row.name);
        QCOMPARE(widget->pos(), row.geometry.topLeft());
        if (!row.geometry.isEmpty()) QCOMPARE(widget->size(), row.geometry.size());
        const auto* label = qobject_cast<QLabel*>(widget);
        QCOMPARE(label ? label->text() : QString(), row.caption);
        QCOMPARE(widget->font().family(), QString(row.family));
        QCOMPARE(widget->font().pixelSize(), 11);
        QCOMPARE(widget->font().bold(), row.bold);
    }

    // The About text equals the joined lines from the word list.
    QCOMPARE(Form2->Memo1->toPlainText(), Say(words::JoinLines(words::kAboutLines, "\n")));
    QCOMPARE(Form2->Memo2->toPlainText(), Say(words::JoinLines(words::kSampleLines, "\n")));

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
    // Watches only Form2's events, not the application's.
    class Watcher : public QObject {
    public:
        explicit Watcher(const std::function<void()>& run) : run_(run) {}
        bool ran = false;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            // Queued, so `run_` starts only after the show has finished and the window's own loop
            // is dispatching.
            if (event->type() == QEvent::Show)
                QMetaObject::invokeMethod(
                    Form2,
                    [this] {
                        // `ran` records whether the window became active; `run_` must then close
                        // it.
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
    // Waits until the queued call has run and the window has closed.
    QTRY_VERIFY(watcher.ran);
    QTRY_VERIFY(!Form2->isVisible());
    Form2->removeEventFilter(&watcher);
}

} // namespace

// The first opening is centred with the focus on the About text. The second keeps the place and
// focus the window was closed with.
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
                        // Tab moves the focus from the About text to the sample memo.
                        QTest::keyClick(Form2->Memo1, Qt::Key_Tab); // on to the sample
                        QCOMPARE(QApplication::focusWidget(), Form2->Memo2);
                        // Moved before closing, so the next opening must stand at (10, 20).
                        Form2->move(10, 20);
                        QTest::mouseClick(Form2->Cerrar, Qt::LeftButton);
                    });
    QVERIFY(ActivateMainWindow());
    WithAboutWindow([] { QTest::keyClick(Form1, Qt::Key_I, Qt::AltModifier); },
                    [&] {
                        secondPlace = Form2->pos();
                        secondFocus = Form2->focusWidget();
                        // Closed through the handler directly instead of a click.
                        Form2->CerrarClick();
                    });
    QCOMPARE(firstPlace, centred);
    QCOMPARE(firstFocus, Form2->Memo1);
    QCOMPARE(secondPlace, QPoint(10, 20));
    QCOMPARE(secondFocus, Form2->Memo2);
}

// Escape and Return on the window, Escape on the memo, typing and Delete must neither close the
// window nor change the read-only text.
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
    QCOMPARE(Form2->Memo1->toPlainText(), Say(words::JoinLines(words::kAboutLines, "\n")));
}

// --- moving, minimising, start-up and the end ---------------------------------------

namespace {

// Presses a mouse button on `widget`, moves the pointer by `by` on the
// screen in four steps and lets go.
void Drag(QWidget* widget, QPoint by, Qt::MouseButton button = Qt::LeftButton) {
    // With `by` = (40, 24), the four moves land at (10, 6), (20, 12), (30, 18) and (40, 24) from
    // the start on the screen.
    const QPoint start = widget->rect().center();
    const QPoint startOnScreen = widget->mapToGlobal(start);
    QTest::mousePress(widget, button, {}, start);
    for (int step = 1; step <= 4; ++step) {
        const QPoint onScreen = startOnScreen + by * step / 4;
        // The local position is recomputed for each step, because the widget moves with the window
        // during the drag. The held button goes in the buttons argument, as in a real move.
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(onScreen), onScreen, Qt::NoButton,
                         button, {});
        QApplication::sendEvent(widget, &move);
    }
    // Released at the final place on the screen.
    QTest::mouseRelease(widget, button, {}, widget->mapFromGlobal(startOnScreen + by));
}

} // namespace

// The title strip, the title label (dragged with the right button) and the credits move the
// window. The minimise picture, the status strip and the memo do not.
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
        // The window is put back after each row, so every row starts from the same place.
        Form1->move(before);
    }
}

// Minimising and restoring keeps the memo's text.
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
    // Saved and put back after the call, so the later tests use the window that is shown whatever
    // StartUp left in Form1.
    TForm1* const realForm1 = Form1;
    int status = -1;
    const QList<Seen> seen = Answering(
        [&] {
            // A window builder that throws, so start-up fails and must show the application error
            // box and return 1.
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

// Closing the main window with unsaved text asks nothing and ends the event loop with status 0.
void UiTest::closingTheMainWindowEndsTheLoop() {
    Form1->Texto->setPlainText("se pierde sin preguntar");
    bool closed = false;
    // The click comes after 20 ms, once exec's loop is running.
    QTimer::singleShot(20, [&] { QTest::mouseClick(Form1->Cerrar, Qt::LeftButton); });
    // Status 99 from this exit makes the check of 0 below fail.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(99); }); // only if the close failed
    const int status = QCoreApplication::exec();
    closed = !Form1->isVisible();
    QCOMPARE(status, 0);
    QVERIFY(closed);
}

int main(int argc, char** argv) {
    // The offscreen platform is used unless a platform is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // An empty home and configuration folder, which the program must leave so.
    QTemporaryDir home, config;
    // HOME and the configuration folder point at empty temporary folders, which
    // dialogsAreBuiltWhenAskedForAndKeepNothing checks.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The application object is created before any window.
    TApplication application(argc, argv);
    // Builds the global windows Form1 and Form2 the tests drive.
    CreateWindows();
    UiTest test;
    const int status = QTest::qExec(&test, argc, argv);
    // The main window is deleted before the application object goes out of scope.
    delete Form1;
    return status;
}

#include "ui_test.moc"
