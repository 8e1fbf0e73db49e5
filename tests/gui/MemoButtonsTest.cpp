// Encrypting and decrypting through the buttons, the refusals the window
// shows and the pointer while it works.

#include "GuiTest.h"

class MemoButtonsTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { ResetMainWindow(); }

    void encryptAndDecryptRoundTrip();
    void windowArmourMatchesTheKnownVectors();
    void longMemoKeepsItsLinesExactly();
    void refusalsLeaveTheMemo_data();
    void refusalsLeaveTheMemo();
    void boxesShowThePointer();
    void busyCursorWhileLoading();
};

// --- encrypt and decrypt -------------------------------------------------------------

void MemoButtonsTest::encryptAndDecryptRoundTrip() {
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

void MemoButtonsTest::windowArmourMatchesTheKnownVectors() {
    for (const char* name : {"sixteen", "four-lines", "space"}) {
        const std::string text = testutil::ReadFile(testutil::VectorPath(name, "text"));
        const std::string password = testutil::ReadFile(testutil::VectorPath(name, "password"));
        SetMemo8(text);
        TypePassword(QString::fromLatin1(password.data(), qsizetype(password.size())));
        QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
        QCOMPARE(Form1->Texto->Text8(), testutil::ReadFile(testutil::VectorPath(name, "armoured")));
    }
}

void MemoButtonsTest::longMemoKeepsItsLinesExactly() {
    // A long text shows, reads back and copies as exactly its lines,
    // however the memo holds them.
    std::string text;
    for (int line = 0; line < 5000; ++line)
        text += "l\xEDnea " + std::to_string(line) + "\r\n";
    text += "\r\n\r\nfin";
    SetMemo8(text);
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

void MemoButtonsTest::refusalsLeaveTheMemo_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");          // the box's object name
    QTest::addColumn<QString>("text");         // the box's whole text, when it is fixed
    QTest::addColumn<QStringList>("mentions"); // what the box's text must name
    QTest::addColumn<QStringList>("hides");    // what it must never show
    QTest::addColumn<QString>("focus");        // where the focus is afterwards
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
    QTest::newRow("password outside the set")
        << "texto" << QString::fromUtf8("clave中") << "BitBtn1"
        << "InformationBox" << QString() << QStringList()
        << QStringList{"clave", QString::fromUtf8("中")} << "BitBtn1";
}

void MemoButtonsTest::refusalsLeaveTheMemo() {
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
    auto* pressed = Form1->findChild<TBitBtn*>(button);
    pressed->setFocus();
    const QList<Seen> seen =
        Answering([pressed] { QTest::mouseClick(pressed, Qt::LeftButton); }, {});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, box);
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
    QCOMPARE(Memo(), memo);
    QTRY_COMPARE(QApplication::focusWidget(), Form1->findChild<QWidget*>(focus));

    // The program goes on: the next click works as usual.
    Form1->Texto->clear();
    TypePassword("p");
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QCOMPARE(Memo(), QString("AAAAAA==\n"));
}

void MemoButtonsTest::boxesShowThePointer() {
    Form1->Texto->setPlainText("x");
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
    QVERIFY(!QGuiApplication::overrideCursor());
}

void MemoButtonsTest::busyCursorWhileLoading() {
    // The load blocks reading a FIFO until another thread writes it; that
    // thread sees the cursor the user sees meanwhile.
    const QString fifo = Path("lento.txt");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    std::atomic<int> shape{-1};
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        // The reader has opened its end; it is inside the load now.
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) shape = cursor->shape();
        (void)!::write(fd, "lento", 5);
        ::close(fd);
    });
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); }, {ChooseFileAnswer(fifo)});
    writer.join();
    QCOMPARE(shape.load(), int(Qt::WaitCursor));
    QCOMPARE(Memo(), QString("lento"));
    QVERIFY(!QGuiApplication::overrideCursor());
    QFile::remove(fifo);
}

std::unique_ptr<QObject> NewMemoButtonsTest() {
    return std::make_unique<MemoButtonsTest>();
}

#include "MemoButtonsTest.moc"
