// The window's command line as the two steps of start-up read it: before
// the application is built (RefuseWrongArguments, on argv) and after Qt has
// taken its own options out (FileToOpen). A lone "-" is a file's name, as
// is anything after "--".

#include "GuiTest.h"

#include "ui/CommandLine.h"

class CommandLineTest : public GuiTest {
    Q_OBJECT

private slots:
    void fileNamesAndRefusals_data();
    void fileNamesAndRefusals();
};

void CommandLineTest::fileNamesAndRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QStringList{} << false << QString();
    QTest::newRow("a file") << QStringList{"carta.txt"} << false << "carta.txt";
    QTest::newRow("a file named -") << QStringList{"-"} << false << "-";
    QTest::newRow("- after --") << QStringList{"--", "-"} << false << "-";
    QTest::newRow("a name like an option after --") << QStringList{"--", "-x"} << false << "-x";
    QTest::newRow("- and another file") << QStringList{"-", "carta.txt"} << true << QString();
    QTest::newRow("an unknown option") << QStringList{"-x"} << true << QString();
    QTest::newRow("-- alone") << QStringList{"--"} << false << QString();
}

void CommandLineTest::fileNamesAndRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, refused);
    QFETCH(QString, file);
    arguments.prepend("sigilano");
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::optional<int> early =
        RefuseWrongArguments(static_cast<int>(bytes.size()), argv.data());
    QCOMPARE(early.value_or(0), refused ? 2 : 0);
    QString found;
    const std::optional<int> late = FileToOpen(arguments, found);
    QCOMPARE(late.value_or(0), refused ? 2 : 0);
    if (!refused) QCOMPARE(found, file);
}

std::unique_ptr<QObject> NewCommandLineTest() {
    return std::make_unique<CommandLineTest>();
}

#include "CommandLineTest.moc"
