// The About window: its text, place and focus, the keys it ignores and Esc,
// which closes it.

#include "GuiTest.h"

// Checks the About window, Form2: its size, frame, title and each control's place, caption and
// font against layout::kForm2, and its read-only memos. The other two tests open it from Form1, by
// the BitBtn5 click or Alt+I, act on it through WithAboutWindow while it shows, and check the
// values they captured once it has closed. Between openings the window keeps where it was moved
// and which memo had focus, so the remembering test must open it twice, in order.
class AboutWindowTest : public GuiTest {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so each one starts after ResetMainWindow.
    void init() { ResetMainWindow(); }

    void aboutWindowLayoutAndText();
    void aboutWindowRemembersPlaceAndFocus();
    void aboutWindowIgnoresEnterAndTypingAndEscCloses();
};

// --- the About window ------------------------------------------------------------------

void AboutWindowTest::aboutWindowLayoutAndText() {
    QCOMPARE(Form2->size(), QSize(468, 544));
    QVERIFY(Form2->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(Form2->windowTitle(), QString("Acerca del programa"));
    QVERIFY(!Form2->isVisible());
    // The places are the windows' table's (layout/Windows.h).
    struct Row {
        const char* name;
        QString caption;
        const char* family;
        bool bold;
    } rows[] = {{"Titulo", "", "MS Sans Serif", false},
                {"Shape1", "", "MS Sans Serif", false},
                {"Cerrar", "", "MS Sans Serif", false},
                {"Label2", "Acerca de Sigilano v1.0", "Tahoma", true},
                {"Image1", "", "MS Sans Serif", false},
                {"Memo1", "", "MS Sans Serif", false},
                {"Memo2", "", "MS Sans Serif", false}};
    // A control added to the layout table without a row here makes this count differ and fails the
    // test.
    QCOMPARE(std::size(rows), layout::kForm2.controls.size());
    for (const Row& row : rows) {
        const layout::Rect place = layout::Find(layout::kForm2, row.name).place;
        auto* widget = Form2->findChild<QWidget*>(row.name);
        QVERIFY2(widget, row.name);
        QCOMPARE(widget->pos(), QPoint(place.left, place.top));
        // A table width of zero or less leaves the size unchecked; only the position is compared.
        if (place.width > 0) QCOMPARE(widget->size(), QSize(place.width, place.height));
        const auto* label = qobject_cast<QLabel*>(widget);
        // A widget that is not a QLabel is compared as an empty string, so only Label2's row
        // carries a caption.
        QCOMPARE(label ? label->text() : QString(), row.caption);
        QCOMPARE(widget->font().family(), QString(row.family));
        QCOMPARE(widget->font().pixelSize(), 11);
        QCOMPARE(widget->font().bold(), row.bold);
    }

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
    // The filter only notices Show and queues the work on Form2. whileOpen then runs from the
    // event loop after the show has finished, not inside the event.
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
            // Returning false lets the Show event go on to Form2 unchanged.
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

void AboutWindowTest::aboutWindowRemembersPlaceAndFocus() {
    const QPoint centred = FirstPlace(QSize(468, 544));
    QPoint firstPlace, secondPlace;
    QWidget* firstFocus = nullptr;
    QWidget* secondFocus = nullptr;
    WithAboutWindow([] { QTest::mouseClick(Form1->BitBtn5, Qt::LeftButton); },
                    [&] {
                        firstPlace = Form2->pos();
                        firstFocus = Form2->focusWidget();
                        // Focus can arrive after activation, so this waits for it rather than
                        // reading it once.
                        QTRY_COMPARE(QApplication::focusWidget(), Form2->Memo1);
                        QTest::keyClick(Form2->Memo1, Qt::Key_Tab); // on to the sample
                        QCOMPARE(QApplication::focusWidget(), Form2->Memo2);
                        // The window is moved before closing, so the second opening can be
                        // compared with (10, 20).
                        Form2->move(10, 20);
                        QTest::mouseClick(Form2->Cerrar, Qt::LeftButton);
                    });
    QVERIFY(ActivateMainWindow());
    WithAboutWindow([] { QTest::keyClick(Form1, Qt::Key_I, Qt::AltModifier); },
                    [&] {
                        secondPlace = Form2->pos();
                        secondFocus = Form2->focusWidget();
                        // Calling CerrarClick directly is a second way of closing, besides
                        // clicking Cerrar.
                        Form2->CerrarClick();
                    });
    // The results are checked here, outside the lambdas, from the values captured while the window
    // was open.
    QCOMPARE(firstPlace, centred);
    QCOMPARE(firstFocus, Form2->Memo1);
    QCOMPARE(secondPlace, QPoint(10, 20));
    QCOMPARE(secondFocus, Form2->Memo2);
}

void AboutWindowTest::aboutWindowIgnoresEnterAndTypingAndEscCloses() {
    // Esc on the window and Esc in either memo; each time Enter and typing
    // before it leave the window open and its text as it was.
    for (const auto escape : {+[] { QTest::keyClick(Form2, Qt::Key_Escape); },
                              +[] { QTest::keyClick(Form2->Memo1, Qt::Key_Escape); },
                              +[] { QTest::keyClick(Form2->Memo2, Qt::Key_Escape); }}) {
        bool openAfterKeys = false;
        WithAboutWindow([] { QTest::mouseClick(Form1->BitBtn5, Qt::LeftButton); },
                        [&] {
                            QTest::keyClick(Form2, Qt::Key_Return);
                            QTest::keyClick(Form2->Memo1, Qt::Key_Enter, Qt::KeypadModifier);
                            QTest::keyClicks(Form2->Memo1, "typing");
                            QTest::keyClick(Form2->Memo1, Qt::Key_Delete);
                            // This is read before escape, because once escape has run the window
                            // is hidden.
                            openAfterKeys = Form2->isVisible();
                            escape(); // WithAboutWindow waits until it has closed
                        });
        QVERIFY(openAfterKeys);
        // The typing and Delete in Memo1 must have left its text exactly as loaded.
        QCOMPARE(Form2->Memo1->toPlainText(), Say(words::JoinLines(words::kAboutLines, "\n")));
        QVERIFY(ActivateMainWindow());
    }
}

std::unique_ptr<QObject> NewAboutWindowTest() {
    return std::make_unique<AboutWindowTest>();
}

#include "AboutWindowTest.moc"
