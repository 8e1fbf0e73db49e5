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
    void aLongLineIsHeldInShortParagraphsAndStaysOneLine();
    void undoBringsBackWhatADecryptOrLoadReplaced();
    void noUndoBringsBackAnEncryptedMessage();
    void aQuotedMailPastedDecryptsToTheMessage();
    void refusalsLeaveTheMemo_data();
    void refusalsLeaveTheMemo();
    void cutArmourIsGivenThenSaidToBeCut();
    void boxesShowThePointer();
    void busyCursorWhileLoading();
};

// --- encrypt and decrypt -------------------------------------------------------------

void MemoButtonsTest::encryptAndDecryptRoundTrip() {
    const QString text = QString::fromUtf8("Mañana a las 8:\nen el café €\n\n  última línea  ");
    Form1->Texto->setPlainText(text);
    TypePassword("contraseña secreta");
    QTRY_COMPARE(QApplication::focusWidget(), Form1->TPassword);
    // Alt with the access key presses the button and leaves the focus on
    // it, as on Windows.
    QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), Form1->BitBtn1);
    const std::string expected =
        sigilano::EncryptMessage("Ma\xF1"
                                 "ana a las 8:\r\nen el caf\xE9 \x80\r\n\r\n  \xFAltima l\xEDnea  ",
                                 "contrase\xF1"
                                 "a secreta");
    QTRY_COMPARE(Form1->Texto->Text8(), expected);
    QCOMPARE(Form1->TPassword->text(), QString::fromUtf8("contraseña secreta"));

    QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(Memo(), text);
    QCOMPARE(QApplication::focusWidget(), Form1->BitBtn2);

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

// A text with a line of 300 000 characters (base64 without line breaks,
// a minified file): a text document lays a paragraph out whole, on every
// keystroke, so the memo holds no paragraph longer than a few thousand
// characters. The line still reads back, saves, copies, takes keys and
// undoes as the one line it is.
void MemoButtonsTest::aLongLineIsHeldInShortParagraphsAndStaysOneLine() {
    std::string line;
    for (int i = 0; line.size() < 300000; ++i)
        line += "QUJDRGVmZ2hpams" + std::to_string(i % 10);
    const std::string text = "antes\r\n" + line + "\r\ndespu\xE9s";
    testutil::WriteFile(Path("larga.txt").toStdString(), text);
    Form1->OpenFile(Path("larga.txt"));
    QCOMPARE(Form1->Texto->Text8(), text);
    int longest = 0;
    for (QTextBlock block = Form1->Texto->document()->begin(); block.isValid();
         block = block.next())
        longest = std::max(longest, block.length());
    QVERIFY2(longest <= 8192, qPrintable(QString("a paragraph of %1 characters").arg(longest)));

    // Copied whole, the long line has no line break inside.
    Form1->Texto->selectAll();
    Form1->Texto->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromLatin1(("antes\n" + line + "\ndespu").c_str()) + QChar(0xE9) + 's');

    // Keys where the line is held apart (at the start of a paragraph in its
    // middle, `offset` characters into the line) act on the line: Enter
    // breaks it there, Backspace and Delete take the character before and
    // after; each undone, the text is as loaded.
    QTextDocument* document = Form1->Texto->document();
    const QTextBlock middle = document->findBlockByNumber(document->blockCount() / 2);
    qsizetype offset = 0;
    for (QTextBlock block = document->findBlockByNumber(1); block != middle; block = block.next())
        offset += block.text().size();
    const auto at = [](int position) {
        QTextCursor cursor = Form1->Texto->textCursor();
        cursor.setPosition(position);
        Form1->Texto->setTextCursor(cursor);
    };
    const std::size_t into = static_cast<std::size_t>(offset);
    const std::string head = "antes\r\n" + line.substr(0, into);
    const std::string tail = line.substr(into) + "\r\ndespu\xE9s";
    struct Row {
        const char* what;
        int position;
        Qt::Key key;
        std::string after;
    } rows[] = {
        {"Enter", middle.position(), Qt::Key_Return, head + "\r\nx" + tail},
        {"Backspace", middle.position(), Qt::Key_Backspace,
         head.substr(0, head.size() - 1) + "x" + tail},
        {"Delete", middle.position() - 1, Qt::Key_Delete, head + "x" + tail.substr(1)},
    };
    for (const Row& row : rows) {
        // The load itself is a step of the undo history too: only the keys'
        // steps are undone.
        const int loaded = document->availableUndoSteps();
        at(row.position);
        QTest::keyClick(Form1->Texto, row.key);
        QTest::keyClicks(Form1->Texto, "x");
        QVERIFY2(Form1->Texto->Text8() == row.after, row.what);
        while (document->availableUndoSteps() > loaded)
            Form1->Texto->undo();
        QVERIFY2(Form1->Texto->Text8() == text, row.what);
    }

    // A long line pasted is held apart as a loaded one is.
    Form1->Texto->clear();
    QGuiApplication::clipboard()->setText(QString::fromLatin1(line.c_str()) + "\nfin");
    QTest::keyClick(Form1->Texto, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Form1->Texto->Text8(), line + "\r\nfin");
    QVERIFY(document->blockCount() > int(line.size()) / 8192);

    // Saved, the file gets the bytes loaded.
    Form1->OpenFile(Path("larga.txt"));
    Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
              {ChooseFileAnswer(Path("guardada.txt"))});
    QCOMPARE(testutil::ReadFile(Path("guardada.txt").toStdString()), text);
}

namespace {

void UndoKey() {
    QTest::keyClick(Form1->Texto, Qt::Key_Z, Qt::ControlModifier);
}

std::string Vector(const char* name, const char* part) {
    return testutil::ReadFile(testutil::VectorPath(name, part));
}

} // namespace

// A wrong password, the wrong file: Ctrl+Z in the memo brings back the text
// the step replaced, and redo the step's text again. Each row starts from
// `before` in the memo and presses its button (or loads its file). A wrong
// password is told apart, and refused, unless the message's length is a
// multiple of 16, as the one decrypted here is.
void MemoButtonsTest::undoBringsBackWhatADecryptOrLoadReplaced() {
    const std::string message = "Treinta y dos bytes, sin relleno";
    const std::string password = Vector("four-lines", "password");
    const std::string armour = sigilano::EncryptMessage(message, password);
    // A text with a line the memo holds in several paragraphs: brought back
    // by an undo, it is still the one line.
    std::string line;
    while (line.size() < 20000)
        line += "QUJDRGVmZ2hpams" + std::to_string(line.size() % 10);
    const std::string longLine = "antes\r\n" + line + "\r\ndespu\xE9s";
    testutil::WriteFile(Path("otra.txt").toStdString(), "la carta equivocada\r\n");
    testutil::WriteFile(Path("larga.txt").toStdString(), longLine);

    struct Row {
        const char* what;
        std::string before;
        std::string password; // empty for a load
        std::function<void()> step;
        std::string after; // what the step leaves, when it is known
    } rows[] = {
        {"decrypt, wrong password, no fill to check", armour, "otra clave",
         [] { QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); }, ""},
        {"decrypt, right password", armour, password,
         [] { QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); }, message},
        {"load through the open button", "un borrador\r\nsin guardar", "",
         [this] {
             Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
                       {ChooseFileAnswer(Path("otra.txt"))});
         },
         "la carta equivocada\r\n"},
        {"file given at start or dropped", "un borrador", "",
         [this] { Form1->OpenFile(Path("otra.txt")); }, "la carta equivocada\r\n"},
        {"a long line replaced", longLine, "", [this] { Form1->OpenFile(Path("otra.txt")); },
         "la carta equivocada\r\n"},
        {"a long line loaded", "un borrador", "", [this] { Form1->OpenFile(Path("larga.txt")); },
         longLine},
    };
    for (Row& row : rows) {
        ResetMainWindow();
        SetMemo8(row.before);
        TypePassword(QString::fromLatin1(row.password.data(), qsizetype(row.password.size())));
        row.step();
        const std::string after = Form1->Texto->Text8();
        QVERIFY2(after != row.before, row.what);
        if (!row.after.empty()) QVERIFY2(after == row.after, row.what);

        Form1->Texto->setFocus();
        UndoKey();
        QVERIFY2(Form1->Texto->Text8() == row.before, row.what);
        QTest::keySequence(Form1->Texto, QKeySequence::Redo);
        QVERIFY2(Form1->Texto->Text8() == after, row.what);
        UndoKey();
        QVERIFY2(Form1->Texto->Text8() == row.before, row.what);
        // Undone, the text is the memo's as before: the step works on it.
        if (!row.password.empty()) {
            TypePassword(QString::fromLatin1(password.data(), qsizetype(password.size())));
            QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
            QVERIFY2(Form1->Texto->Text8() == message, row.what);
        }
    }
}

// Once a message is encrypted no copy of it is kept: the memo's undo
// history goes with it, whatever the message came from.
void MemoButtonsTest::noUndoBringsBackAnEncryptedMessage() {
    const std::string armour = Vector("four-lines", "armoured");
    const std::string password = Vector("four-lines", "password");
    SetMemo8(armour);
    TypePassword(QString::fromLatin1(password.data(), qsizetype(password.size())));
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); // undoable: the armour
    Form1->Texto->setFocus();
    QTest::keyClick(Form1->Texto, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(Form1->Texto, " y algo escrito");
    const std::string message = Form1->Texto->Text8();
    const std::string encrypted = sigilano::EncryptMessage(message, password);
    QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(Form1->Texto->Text8(), encrypted);

    QVERIFY(!Form1->Texto->document()->isUndoAvailable());
    Form1->Texto->setFocus();
    for (int press = 0; press < 4; ++press)
        UndoKey();
    QTest::keySequence(Form1->Texto, QKeySequence::Redo);
    QCOMPARE(Form1->Texto->Text8(), encrypted);

    // A wrong password is refused, the armour kept, and undo goes no further.
    TypePassword("otra clave");
    const QList<Seen> seen =
        Answering([] { QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); }, {});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, QString::fromUtf8(words::kWrongFill.data(), words::kWrongFill.size()));
    QCOMPARE(Form1->Texto->Text8(), encrypted);
    Form1->Texto->setFocus();
    for (int press = 0; press < 4; ++press)
        UndoKey();
    QCOMPARE(Form1->Texto->Text8(), encrypted);
}

// A reply as a webmail copies it: a greeting, the armour quoted with "> ",
// a quoted blank line after each of its lines and a zero width space inside
// each, a signature with an emoji. Pasted with Ctrl+V, it decrypts to the
// message, and Ctrl+Z brings the mail back.
void MemoButtonsTest::aQuotedMailPastedDecryptsToTheMessage() {
    const std::string armour = Vector("four-lines", "armoured");
    const std::string password = Vector("four-lines", "password");
    QString quoted;
    for (const QString& line :
         QString::fromLatin1(armour.c_str()).split("\r\n", Qt::SkipEmptyParts))
        quoted += "> " + line.left(9) + QChar(0x200B) + line.mid(9) + "\n> \n";
    const QString mail = QString::fromUtf8("Hola Juan,\n\nel 14 de diciembre Ana escribió:\n") +
                         quoted + QString::fromUtf8("\n-- \nAna Ruiz \xF0\x9F\x98\x80\n");
    QGuiApplication::clipboard()->setText(mail);
    Form1->Texto->setFocus();
    QTest::keyClick(Form1->Texto, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Memo(), mail);

    TypePassword(QString::fromLatin1(password.data(), qsizetype(password.size())));
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    QCOMPARE(Form1->Texto->Text8(), Vector("four-lines", "text"));
    Form1->Texto->setFocus();
    UndoKey();
    QCOMPARE(Memo(), mail);
    QGuiApplication::clipboard()->clear();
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
    // A whole envelope whose fill does not decrypt to zeros: not the message.
    QTest::newRow("wrong password")
        << QString::fromStdString(sigilano::EncryptMessage("hola", "clave")).replace("\r\n", "\n")
        << "otra"
        << "BitBtn2"
        << "InformationBox" << QString::fromUtf8(words::kWrongFill.data(), words::kWrongFill.size())
        << QStringList() << QStringList() << "TPassword";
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
    // Every box: the program's name as the Windows boxes show it, and one
    // "Aceptar" button.
    QCOMPARE(seen[0].title, Say(words::kBoxTitle));
    if (!text.isEmpty()) QCOMPARE(seen[0].text, text);
    for (const QString& named : mentions)
        QVERIFY2(seen[0].text.contains(named), qPrintable(seen[0].text));
    for (const QString& secret : hides)
        QVERIFY2(!seen[0].text.contains(secret), qPrintable(seen[0].text));
    QCOMPARE(seen[0].buttons, QStringList{Say(words::kBoxOk)});
    QCOMPARE(seen[0].icon, box == "ErrorBox" ? QMessageBox::Critical : QMessageBox::NoIcon);
    QCOMPARE(Memo(), memo);
    QTRY_COMPARE(QApplication::focusWidget(), Form1->findChild<QWidget*>(focus));

    // The program goes on: the next click works as usual.
    Form1->Texto->clear();
    TypePassword("p");
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QCOMPARE(Memo(), QString("AAAAAA==\n"));
}

// Armour that lost its last lines gives what it holds, and once that is in
// the memo an information box says how much is missing.
void MemoButtonsTest::cutArmourIsGivenThenSaidToBeCut() {
    const std::string armour = sigilano::EncryptMessage(std::string(300, 'c'), "clave");
    std::size_t at = 0;
    for (int line = 0; line < 5; ++line)
        at = armour.find('\n', at) + 1;
    const std::string cut = armour.substr(0, at); // 320 of its 412 characters
    Form1->Texto->setPlainText(QString::fromStdString(cut));
    TypePassword("clave");
    QString memoUnderTheBox;
    const QList<Seen> seen = Answering([] { QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); },
                                       {[&memoUnderTheBox](QWidget* box) {
                                           memoUnderTheBox = Memo();
                                           PressDefault(box);
                                       }});
    const QString held = QString::fromStdString(sigilano::AnsiToUtf8(
        sigilano::DecryptMessageText(cut, "clave"), sigilano::LineEnds::Translate));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("InformationBox"));
    QCOMPARE(seen[0].text, QString::fromStdString(words::CutArmourNotice(92)));
    QVERIFY(!seen[0].busyPointer);
    QCOMPARE(memoUnderTheBox, held);
    QCOMPARE(Memo(), held);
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
    // The memo's change is the load's last part: the cursor the user sees
    // then. (A window reads no FIFO, so no load can be held part-way.)
    testutil::WriteFile(Path("lento.txt").toStdString(), "lento");
    int shape = -1;
    const QMetaObject::Connection watch = connect(Form1->Texto, &TMemo::textChanged, [&shape] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) shape = cursor->shape();
    });
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {ChooseFileAnswer(Path("lento.txt"))});
    disconnect(watch);
    QCOMPARE(shape, int(Qt::WaitCursor));
    QCOMPARE(Memo(), QString("lento"));
    QVERIFY(!QGuiApplication::overrideCursor());
}

std::unique_ptr<QObject> NewMemoButtonsTest() {
    return std::make_unique<MemoButtonsTest>();
}

#include "MemoButtonsTest.moc"
