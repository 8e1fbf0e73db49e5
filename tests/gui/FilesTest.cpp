// Loading and saving through the buttons and the file dialogs, a file given
// at start or dropped on the memo.

#include "GuiTest.h"

class FilesTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { ResetMainWindow(); }

    void loadNormalisesLineBreaksAndCutsAtNul_data();
    void loadNormalisesLineBreaksAndCutsAtNul();
    void saveWritesTheBytesAndReplacesTheFile();
    void cancelledDialogsSaySo();
    void loadAndSaveFailuresAreReported();
    void saveFailingPartWayKeepsTheOldFile();
    void saveGoesThroughTheFileLayer();
    void dialogsAreBuiltWhenAskedForAndKeepNothing();
    void dialogsReadNoFileToTellItsType();
    void offeredNameIsSelectedAndDialogIsWide();
    void fileFromCommandLineOrDropLoadsLikeTheButton();
    void utf8LetterLoadsConvertedOrIsRefused();
    void notepadUnicodeLetterLoadsAsItsLetters();
    void whatIsNotARegularFileIsRefusedWithoutWaiting();
    void pasteInsertsTextOnlyADropLoadsAFile();
    void dialogSpeaksSpanishInEveryLocale();
};

// --- load and save ----------------------------------------------------------------------

void FilesTest::loadNormalisesLineBreaksAndCutsAtNul_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("memo"); // the memo's 8-bit text afterwards
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF only") << QByteArray("a\nb\nc") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("NUL") << QByteArray("antes\0despues", 13) << QByteArray("antes");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEh\0\xF1\0\n\0\xAC\x20", 10)
                            << QByteArray("h\xF1\r\n\x80");
    QTest::newRow("8-bit") << QByteArray("ca\xF1\xF3n \x80\xA0")
                           << QByteArray("ca\xF1\xF3n \x80\xA0");
}

void FilesTest::loadNormalisesLineBreaksAndCutsAtNul() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, memo);
    Form1->Texto->setPlainText("antes de cargar");
    testutil::WriteFile(Path("in.txt").toStdString(), file.toStdString());
    const QList<Seen> seen = Answering([] { QTest::keyClick(Form1, Qt::Key_A, Qt::AltModifier); },
                                       {ChooseFileAnswer(Path("in.txt"))});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("OpenDialog1"));
    QCOMPARE(seen[0].nameFilters, QStringList{"Archivo de Texto (*.txt)"});
    QCOMPARE(QByteArray::fromStdString(Form1->Texto->Text8()), memo);
}

void FilesTest::saveWritesTheBytesAndReplacesTheFile() {
    const std::string target = Path("out.txt").toStdString();
    testutil::WriteFile(target, "an older and longer content that must go");
    const std::string text = "l\xEDnea 1\r\nl\xEDnea 2\r\n";
    SetMemo8(text);
    const QList<Seen> seen = Answering([] { QTest::keyClick(Form1, Qt::Key_G, Qt::AltModifier); },
                                       {ChooseFileAnswer(Path("out.txt"))});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].name, QString("SaveDialog1"));
    QCOMPARE(seen[0].nameFilters, QStringList{"Archivo de Texto (*.txt)"});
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
    QCOMPARE(Form1->SaveDialog1->FileName(), Path("vacio.txt"));
    QList<QString> offered;
    Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
              {[&offered](QWidget* modal) {
                   offered = qobject_cast<QFileDialog*>(modal)->selectedFiles();
                   qobject_cast<QFileDialog*>(modal)->reject();
               },
               PressDefault});
    QCOMPARE(offered, QList<QString>{Path("vacio.txt")});
}

void FilesTest::cancelledDialogsSaySo() {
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

void FilesTest::loadAndSaveFailuresAreReported() {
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
}

void FilesTest::saveFailingPartWayKeepsTheOldFile() {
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

// The save goes through the file layer, which decides how a file is written
// from what it is (tests/files_test.cpp has every kind): a file with a
// second name is overwritten in place, so both names see the new text, and
// keeps its mode; nothing is left beside it.
void FilesTest::saveGoesThroughTheFileLayer() {
    const QString folder = Path("caso");
    QVERIFY(QDir().mkpath(folder));
    const std::string file = (folder + "/carta.txt").toStdString();
    const std::string other = (folder + "/otro.txt").toStdString();
    const std::string text = "el texto cifrado\r\n";
    testutil::WriteFile(file, "el texto en claro");
    ::chmod(file.c_str(), 0600);
    QCOMPARE(::link(file.c_str(), other.c_str()), 0);
    struct stat before {};
    ::stat(file.c_str(), &before);
    SetMemo8(text);

    const QList<Seen> seen = Answering([] { QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton); },
                                       {ChooseFileAnswer(folder + "/carta.txt")});
    QCOMPARE(seen.size(), 1); // the dialog, and no error box
    struct stat after {};
    ::stat(file.c_str(), &after);
    QCOMPARE(testutil::ReadFile(file), text);
    QCOMPARE(testutil::ReadFile(other), text);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & 07777, 0600u);
    QCOMPARE(QDir(folder).entryList(
                 QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             (QStringList{"carta.txt", "otro.txt"}));
}

// --- the file dialogs, loading, boxes, keys and screen readers ------------------------

namespace {

QStringList Written(const char* variable) {
    return QDir(qEnvironmentVariable(variable))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

void FilesTest::dialogsAreBuiltWhenAskedForAndKeepNothing() {
    // A settings file of the dialogs, shared by every Qt program, pointing at
    // a folder: nothing lists it, and nothing writes the file.
    const QString shared = qEnvironmentVariable("XDG_CONFIG_HOME") + "/QtProject.conf";
    testutil::WriteFile(shared.toStdString(), "[FileDialog]\nlastVisited=file:///proc\n");
    TFileDialog fresh(Form1, "Fresh", QFileDialog::AcceptOpen);
    QVERIFY(!fresh.Dialog());
    for (TBitBtn* button : {Form1->BitBtn3, Form1->BitBtn4})
        Answering([button] { QTest::mouseClick(button, Qt::LeftButton); },
                  {[](QWidget* modal) {
                       auto* dialog = qobject_cast<QFileDialog*>(modal);
                       QVERIFY(dialog->directory().absolutePath() != "/proc");
                       dialog->reject();
                   },
                   PressDefault});
    // A dialog writes its settings when it is destroyed; the next use builds
    // it again.
    delete Form1->OpenDialog1->Dialog();
    QVERIFY(!Form1->OpenDialog1->Dialog());
    QCOMPARE(testutil::ReadFile(shared.toStdString()),
             std::string("[FileDialog]\nlastVisited=file:///proc\n"));
    QFile::remove(shared);
    QCOMPARE(Written("HOME"), QStringList());
    QCOMPARE(Written("XDG_CONFIG_HOME"), QStringList());
}

void FilesTest::dialogsReadNoFileToTellItsType() {
    // Opening a FIFO blocks until someone writes to it: a type taken from
    // the content would never come.
    const QString fifo = Path("tubo.txt");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QFileDialog* dialog = nullptr;
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {[&dialog](QWidget* modal) {
                   dialog = qobject_cast<QFileDialog*>(modal);
                   dialog->reject();
               },
               PressDefault});
    QVERIFY(dialog && dialog->iconProvider());
    const QAbstractFileIconProvider* provider = dialog->iconProvider();
    testutil::WriteFile(Path("tipo.txt").toStdString(), "texto");
    const QString plain = Path("tipo.txt");
    auto typed = std::async(std::launch::async, [provider, fifo, plain] {
        return std::make_pair(provider->type(QFileInfo(fifo)), provider->type(QFileInfo(plain)));
    });
    if (typed.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the reader go before failing.
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
        QFAIL("telling a FIFO's type read it");
    }
    QVERIFY(!typed.get().second.isEmpty());
    QFile::remove(fifo);
}

void FilesTest::offeredNameIsSelectedAndDialogIsWide() {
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
    QCOMPARE(selected, shown.section(" -> ", 0, 0));
    QVERIFY(focused);
    QCOMPARE(shown.section(" -> ", 1), QString("nuevo.txt"));
    QVERIFY(size.width() >= TFileDialog::kSize.width() &&
            size.height() >= TFileDialog::kSize.height());
}

void FilesTest::fileFromCommandLineOrDropLoadsLikeTheButton() {
    testutil::WriteFile(Path("linea.txt").toStdString(), "una\nl\xEDnea\r");
    Form1->OpenFile(Path("linea.txt"));
    QCOMPARE(Memo(), QString::fromUtf8("una\nlínea\n"));
    QCOMPARE(Form1->OpenDialog1->FileName(), Path("linea.txt"));
    QCOMPARE(Form1->SaveDialog1->FileName(), Path("linea.txt"));

    // Dropped on the memo: a file loads the same way; text is inserted.
    testutil::WriteFile(Path("soltado.txt").toStdString(), "soltado");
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
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(Path("soltado.txt"))});
    QVERIFY(drop(&file));
    QTRY_COMPARE(Memo(), QString("soltado"));
    QCOMPARE(Form1->SaveDialog1->FileName(), Path("soltado.txt"));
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

void FilesTest::utf8LetterLoadsConvertedOrIsRefused() {
    testutil::WriteFile(Path("utf8.txt").toStdString(), "canci\xC3\xB3n\n");
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {ChooseFileAnswer(Path("utf8.txt"))});
    QCOMPARE(Form1->Texto->Text8(), std::string("canci\xF3n\r\n"));

    testutil::WriteFile(Path("chino.txt").toStdString(), "hola\n\xE4\xB8\xAD");
    const QList<Seen> seen = Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
                                       {ChooseFileAnswer(Path("chino.txt")), PressDefault}, 2);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].name, QString("InformationBox"));
    QVERIFY2(seen[1].text.contains("U+4E2D") && seen[1].text.contains("2"),
             qPrintable(seen[1].text));
    QCOMPARE(Form1->Texto->Text8(), std::string("canci\xF3n\r\n"));
}

// A FIFO with no writer, or a device, chosen in the dialog, given at start
// or dropped: refused at once, naming what it is; the memo keeps its text.
// A letter Notepad saved as "Unicode": UTF-16 LE after the mark FF FE, CR LF
// lines. It loads as its letters, without the mark, and encrypts as them.
void FilesTest::notepadUnicodeLetterLoadsAsItsLetters() {
    const QString letter =
        QString::fromUtf8("Querida Ana:\r\nEl cañón de la Peña, año 2026: 8 €.\r\n");
    std::string bytes = "\xFF\xFE";
    for (const QChar ch : letter) {
        bytes += static_cast<char>(ch.unicode() & 0xFF);
        bytes += static_cast<char>(ch.unicode() >> 8);
    }
    testutil::WriteFile(Path("unicode.txt").toStdString(), bytes);
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {ChooseFileAnswer(Path("unicode.txt"))});
    const std::string text = "Querida Ana:\r\nEl ca\xF1\xF3n de la Pe\xF1"
                             "a, a\xF1o 2026: 8 \x80.\r\n";
    QCOMPARE(Form1->Texto->Text8(), text);
    QCOMPARE(Memo(), QString(letter).replace("\r\n", "\n"));

    TypePassword("clave");
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QCOMPARE(Form1->Texto->Text8(), sigilano::EncryptMessage(text, "clave"));
}

void FilesTest::whatIsNotARegularFileIsRefusedWithoutWaiting() {
    const QString fifo = Path("tubo.txt");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Should the load wait for a writer, one comes after four seconds and
    // closes at once, again and again: the test then fails instead of
    // hanging.
    // The dialog adds ".txt" to a name without it: a link leads to the device.
    QVERIFY(QFile::link("/dev/null", Path("nulo.txt")));
    struct Rescuer {
        std::atomic<bool> done{false};
        std::thread thread;
        ~Rescuer() {
            done = true;
            thread.join();
        }
    } rescuer;
    rescuer.thread = std::thread([&rescuer, fifo] {
        for (int waited = 0; waited < 80 && !rescuer.done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (!rescuer.done) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto dropOn = [](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget* target = Form1->Texto->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
    };
    struct Row {
        const char* how;
        QString path;
        QString reason;
    } rows[] = {
        {"dialog", fifo, "Is a named pipe (FIFO), not a regular file"},
        {"start", fifo, "Is a named pipe (FIFO), not a regular file"},
        {"drop", fifo, "Is a named pipe (FIFO), not a regular file"},
        {"dialog", Path("nulo.txt"), "Is a character device, not a regular file"},
        {"start", "/dev/null", "Is a character device, not a regular file"},
    };
    for (const Row& row : rows) {
        const QString what = QString(row.how) + " " + row.path;
        Form1->Texto->setPlainText("queda igual");
        QElapsedTimer clock;
        clock.start();
        QList<Seen> seen;
        if (QString(row.how) == "dialog")
            seen = Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
                             {ChooseFileAnswer(row.path), PressDefault});
        else if (QString(row.how) == "start")
            seen = Answering([&row] { Dispatch([&row] { Form1->OpenFile(row.path); }); },
                             {PressDefault});
        else
            seen = Answering([&row, &dropOn] { dropOn(row.path); }, {PressDefault});
        QVERIFY2(clock.elapsed() < 3000, qPrintable(what + " waited"));
        QVERIFY2(!seen.isEmpty(), qPrintable(what));
        QCOMPARE(seen.last().name, QString("ErrorBox"));
        QCOMPARE(seen.last().text, "Cannot open file \"" + row.path + "\". " + row.reason + ".");
        QCOMPARE(Memo(), QString("queda igual"));
        QVERIFY(ActivateMainWindow());
    }
    QFile::remove(fifo);
}

// A file manager's copied file is a list of addresses on the clipboard.
// Ctrl+V inserts text where the cursor is, undoably: the clipboard's text
// when it has one, else the files' paths; the file itself is not loaded.
void FilesTest::pasteInsertsTextOnlyADropLoadsAFile() {
    testutil::WriteFile(Path("copiado.txt").toStdString(), "lo que el archivo tiene");
    const QUrl file = QUrl::fromLocalFile(Path("copiado.txt"));
    struct Row {
        const char* what;
        QString text; // the clipboard's text, if any
        QString inserted;
    } rows[] = {
        {"addresses only", {}, Path("copiado.txt")},
        {"addresses and text", "texto copiado", "texto copiado"},
        // The memo holds no NUL: pasted text ends at its first.
        {"text with a NUL", QString::fromUtf8("copiado\0y despu\xC3\xA9s", 18), "copiado"},
    };
    for (const Row& row : rows) {
        auto* data = new QMimeData;
        data->setUrls({file});
        if (!row.text.isEmpty()) data->setText(row.text);
        QGuiApplication::clipboard()->setMimeData(data);
        Form1->Texto->setPlainText("escrito a mano ");
        Form1->Texto->moveCursor(QTextCursor::End);
        Form1->Texto->setFocus();
        QTest::keyClick(Form1->Texto, Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(50); // a load would be queued
        QCOMPARE(Memo(), "escrito a mano " + row.inserted);
        QTest::keyClick(Form1->Texto, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Memo(), QString("escrito a mano "));
    }
    QGuiApplication::clipboard()->clear();
}

// The dialog's columns in Spanish whatever the locale the program was
// started in (the tests run in the C locale): types, sizes and dates.
void FilesTest::dialogSpeaksSpanishInEveryLocale() {
    const QString folder = Path("listado");
    QVERIFY(QDir().mkpath(folder + "/carpeta"));
    testutil::WriteFile((folder + "/nota.txt").toStdString(), std::string(2048, 'x'));
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QString date =
        spanish.toString(QFileInfo(folder + "/nota.txt").lastModified(), QLocale::ShortFormat);
    QMap<QString, QStringList> rows; // name -> size, type, date as shown
    Answering([] { QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); },
              {[&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   dialog->setDirectory(folder);
                   auto* view = dialog->findChild<QTreeView*>("treeView");
                   QAbstractItemModel* model = view->model();
                   const QModelIndex root = view->rootIndex();
                   QTRY_COMPARE(model->rowCount(root), 2);
                   for (int row = 0; row < model->rowCount(root); ++row) {
                       const QString name = model->index(row, 0, root).data().toString();
                       for (int column = 1; column <= 3; ++column)
                           rows[name] << model->index(row, column, root).data().toString();
                   }
                   dialog->reject();
               },
               PressDefault});
    QCOMPARE(rows.value("carpeta").value(1), QString("Carpeta"));
    QCOMPARE(rows.value("nota.txt"),
             (QStringList{"2,00 KiB", "documento de texto sencillo", date}));
}

std::unique_ptr<QObject> NewFilesTest() {
    return std::make_unique<FilesTest>();
}

#include "FilesTest.moc"
