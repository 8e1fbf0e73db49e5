// The frameless windows as the desktop moves, minimises and ends them, and
// start-up when a window cannot be built. Runs last: it closes the main
// window.

#include "GuiTest.h"

// Every test here begins from init, so the main window is active with an empty memo and password
// and the focus in the password field.
class FrameTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { ResetMainWindow(); }

    void draggingByTheStripsMovesTheWindow();
    void minimiseAndRestore();
    void startupFailureShowsApplicationError();
    void closingTheMainWindowEndsTheLoop();
};

// --- moving, minimising, start-up and the end ---------------------------------------

namespace {

// Presses a mouse button on `widget`, moves the pointer by `by` on the
// screen in four steps and lets go.
void Drag(QWidget* widget, QPoint by, Qt::MouseButton button = Qt::LeftButton) {
    // Presses at the widget's centre and keeps that point's screen position, so each step can be
    // placed on the screen and mapped back into the widget.
    const QPoint start = widget->rect().center();
    const QPoint startOnScreen = widget->mapToGlobal(start);
    QTest::mousePress(widget, button, {}, start);
    for (int step = 1; step <= 4; ++step) {
        // Each step moves a quarter of the way: with `by` at (40, 24), the pointer stands at (10,
        // 6), (20, 12), (30, 18) and (40, 24) from the start.
        const QPoint onScreen = startOnScreen + by * step / 4;
        // The moves carry Qt::NoButton as the button that changed and `button` as the one held, as
        // a real drag reports them.
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(onScreen), onScreen, Qt::NoButton,
                         button, {});
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, button, {}, widget->mapFromGlobal(startOnScreen + by));
}

} // namespace

void FrameTest::draggingByTheStripsMovesTheWindow() {
    struct Row {
        QWidget* pressed;
        bool moves;
    } rows[] = {{Form1->Titulo, true},     {Form1->Label2, true},  {Form1->Label1, true},
                {Form1->Minimizar, false}, {Form1->Status, false}, {Form1->Texto, false}};
    for (const Row& row : rows) {
        const QPoint before = Form1->pos();
        // Label2 is dragged with the right button and every other control with the left one.
        Drag(row.pressed, QPoint(40, 24),
             row.pressed == Form1->Label2 ? Qt::RightButton : Qt::LeftButton);
        if (row.moves)
            QVERIFY2(Form1->pos() != before, qPrintable(row.pressed->objectName()));
        else
            QCOMPARE(Form1->pos(), before);
        // Puts the window back, so the next row's comparison measures only its own drag.
        Form1->move(before);
    }
}

void FrameTest::minimiseAndRestore() {
    Form1->Texto->setPlainText("sigue aquí");
    QTest::mouseClick(Form1->Minimizar, Qt::LeftButton);
    // QTRY_VERIFY because the window's minimised state can arrive after the click has returned.
    QTRY_VERIFY(Form1->isMinimized());
    Form1->showNormal();
    Form1->activateWindow();
    QTRY_VERIFY(!Form1->isMinimized());
    // The memo's text must outlast minimising and restoring.
    QCOMPARE(Memo(), QString::fromUtf8("sigue aquí"));
}

void FrameTest::startupFailureShowsApplicationError() {
    // Form1 is saved before StartUp and put back after it, so the tests that follow keep the real
    // main window whatever StartUp did to it.
    TForm1* const realForm1 = Form1;
    int status = -1;
    // No answers are given, so one box is expected and it is closed by its default button.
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

void FrameTest::closingTheMainWindowEndsTheLoop() {
    // With text in the memo, closing must still not ask anything: no Answering() runs here, so any
    // box that opened would fail the run.
    Form1->Texto->setPlainText("se pierde sin preguntar");
    bool closed = false;
    // The click fires from inside the event loop that exec starts below, 20 ms after it begins.
    QTimer::singleShot(20, [&] { QTest::mouseClick(Form1->Cerrar, Qt::LeftButton); });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(99); }); // only if the close failed
    const int status = QCoreApplication::exec();
    closed = !Form1->isVisible();
    // An exit status of 0 shows that closing the window ended the loop, and not the 99 from the
    // three-second guard.
    QCOMPARE(status, 0);
    QVERIFY(closed);
}

std::unique_ptr<QObject> NewFrameTest() {
    return std::make_unique<FrameTest>();
}

#include "FrameTest.moc"
