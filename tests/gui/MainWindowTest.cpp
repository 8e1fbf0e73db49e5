// The main window as it is built: layout, tab order, pictures, keys and
// what a screen reader finds.

#include "GuiTest.h"

class MainWindowTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { ResetMainWindow(); }

    void mainWindowLayout();
    void mainWindowTabOrder();
    void picturesAndIcon();
    void passwordCannotBeCopiedOrCut();
    void enterAndSpacePressTheFocusedButton();
    void eachControlRunsTheActionTheTableBindsIt();
    void screenReadersFindNamedControls();
};

// --- the main window's layout ------------------------------------------------------

void MainWindowTest::mainWindowLayout() {
    // The window's size comes from the layout table's entry for Form1.
    const layout::Rect window = layout::kForm1.place;
    QCOMPARE(Form1->size(), QSize(window.width, window.height));
    QVERIFY(Form1->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(Form1->windowTitle(), Say(words::kMainWindowTitle));
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    // The window is centred on the virtual screen and never placed left of or above it. For
    // example, a 1024-pixel-wide screen and a 900-pixel-wide window give x = 62, and a window
    // wider than the screen gives 0.
    QCOMPARE(Form1->pos(), QPoint(std::max(0, (screen.width() - window.width) / 2),
                                  std::max(0, (screen.height() - window.height) / 2)));

    // Each control: its place, what it says, its hint and the font it asks
    // for (the family it was designed with, at its size).
    const QString credits = Say(words::kCreditsText);
    const QString title = Say(words::kTitleText);
    const QString memoHint = Say(words::kMemoHint);
    const QString passwordHint = Say(words::kPasswordHint);
    // The places are the windows' table's (layout/Windows.h), in the window.
    struct Row {
        const char* name;
        QString caption;
        QString hint;
        int pixels;
        bool bold;
    } rows[] = {
        {"Status", "", "", 11, false},
        {"Titulo", "", "", 11, false},
        {"Minimizar", "", "", 11, false},
        {"Cerrar", "", "", 11, false},
        {"Label2", title, "", 11, true},
        {"Shape1", "", "", 11, false},
        {"Label1", credits, "", 11, true},
        {"Panel2", "", "", 11, false},
        {"Panel1", "", "", 11, false},
        {"Image1", "", "", 11, false},
        {"GroupBox1", Say(words::kPasswordGroup), "", 11, false},
        {"TPassword", "", passwordHint, 11, false},
        {"BitBtn1", Say(words::kEncryptCaption), "", 11, true},
        {"BitBtn2", Say(words::kDecryptCaption), "", 11, true},
        {"BitBtn3", Say(words::kOpenCaption), "", 11, true},
        {"BitBtn4", Say(words::kSaveCaption), "", 11, true},
        {"BitBtn5", Say(words::kAboutCaption), "", 11, true},
        {"Texto", "", memoHint, 13, false},
    };
    // The row count must match the table's, so a control added to the table without a row here
    // fails.
    QCOMPARE(std::size(rows), layout::kForm1.controls.size());
    for (const Row& row : rows) {
        const layout::Control& control = layout::Find(layout::kForm1, row.name);
        auto* widget = Form1->findChild<QWidget*>(row.name);
        QVERIFY2(widget, row.name);
        // A control with no parent in the table sits directly on Form1. Otherwise its parent
        // widget bears the name of that parent's table entry.
        QCOMPARE(widget->parentWidget()->objectName(),
                 control.parent.empty() ? QString("Form1")
                                        : Name(layout::Find(layout::kForm1, control.parent)));
        // mapTo gives the position within Form1 even for controls nested in panels or the group
        // box, matching the table's places, which are in window coordinates.
        QCOMPARE(widget->mapTo(Form1, QPoint(0, 0)), QPoint(control.place.left, control.place.top));
        // A width or height of 0 in the table is not checked.
        if (control.place.width > 0) QCOMPARE(widget->width(), control.place.width);
        // The password field takes the height its style gives it.
        if (control.place.height > 0 && control.kind != layout::Kind::Edit)
            QCOMPARE(widget->height(), control.place.height);
        // The caption is read from whichever kind the widget is. Any other kind gives an empty
        // caption, which is why those rows say "".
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
    // The credits label must be no wider than 789 pixels.
    QVERIFY2(Form1->Label1->width() <= 789, "the credits fit the status strip");
    QCOMPARE(Form1->Label2->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Stacking: the panels lie above the pictures, labels and the shape.
    const QObjectList& children = Form1->children();
    // Later children stack above earlier ones, so the order in children() is the stacking order
    // checked here.
    QVERIFY(children.indexOf(Form1->Status) < children.indexOf(Form1->Titulo));
    QVERIFY(children.indexOf(Form1->Shape1) < children.indexOf(Form1->Label1));
    QVERIFY(children.indexOf(Form1->Label1) < children.indexOf(Form1->Panel2));

    for (const TBitBtn* button :
         {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4, Form1->BitBtn5}) {
        // No button is a default or auto-default one, so Enter in the password field presses none
        // of them, as mainWindowTabOrder checks.
        QVERIFY(!button->isDefault() && !button->autoDefault());
        QCOMPARE(button->Glyph().size(), QSize(48, 48));
    }
    QCOMPARE(Form1->font().family(), QString("Tahoma"));
    QCOMPARE(Form1->font().pixelSize(), 11);

    // The password shows stars and gives nothing to copy.
    QCOMPARE(Form1->TPassword->echoMode(), QLineEdit::Password);
    // The style hint returns the echo character as an int, compared with the code of '*'.
    QCOMPARE(Form1->TPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  Form1->TPassword),
             int('*'));
    QCOMPARE(Form1->Texto->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(Form1->Texto->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Tab must move the focus out of the memo rather than insert a tab, or the tab cycle below
    // would stop at Texto.
    QVERIFY(Form1->Texto->tabChangesFocus());
}

void MainWindowTest::mainWindowTabOrder() {
    Form1->TPassword->setFocus();
    QCOMPARE(QApplication::focusWidget(), Form1->TPassword);
    // Starting from the password field, Tab visits the five buttons, then the memo, and comes back
    // to the password field. Backtab from there returns to the memo.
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

void MainWindowTest::picturesAndIcon() {
    struct Row {
        QString resource;
        QSize size;
    } rows[] = {{kTitleStripPicture, {1, 21}}, {kMinimisePicture, {16, 15}},
                {kClosePicture, {16, 15}},     {kEmblemPicture, {400, 387}},
                {kBannerPicture, {900, 75}},   {kEncryptGlyph, {48, 48}},
                {kDecryptGlyph, {48, 48}},     {kOpenGlyph, {48, 48}},
                {kSaveGlyph, {48, 48}},        {kAboutGlyph, {48, 48}}};
    // Each picture a screen at a scale above 1 takes twice as large.
    const auto twice = [](const QString& resource) {
        return QString(resource).replace(".", "@2x.");
    };
    std::vector<Row> all(std::begin(rows), std::end(rows));
    // The title strip and the banner have no doubled picture, so only the other eight gain a row
    // at twice the size.
    for (const Row& row : rows)
        if (row.resource != kTitleStripPicture && row.resource != kBannerPicture)
            all.push_back({twice(row.resource), row.size * 2});
    for (const Row& row : all) {
        QImageReader reader(row.resource);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(row.resource + ": " + reader.errorString()));
        QCOMPARE(image.size(), row.size);
        QVERIFY(!image.hasAlphaChannel());
        // Every glyph keeps white in its lower-left corner: its see-through colour.
        if (row.size.width() == row.size.height() && row.size.width() % 48 == 0)
            QCOMPARE(image.pixelColor(0, image.height() - 1), QColor(Qt::white));
    }
    // Both pictures of the JPEG format come through Qt's JPEG plugin.
    QCOMPARE(QImageReader(kEmblemPicture).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(kBannerPicture).format(), QByteArray("jpeg"));

    // The title strip: a maroon band that lightens from its top edge down,
    // with a light edge above and a shadow line below, behind white text.
    const QImage strip(kTitleStripPicture);
    // Reads the red channel of the strip's single column at row `y`.
    const auto red = [&](int y) { return qRed(strip.pixel(0, y)); };
    for (int y = 0; y < 21; ++y) {
        const QRgb pixel = strip.pixel(0, y);
        QVERIFY2(qRed(pixel) >= 0x40 && qGreen(pixel) < 0x10 && qBlue(pixel) < 0x10,
                 qPrintable(QString("row %1 is not maroon").arg(y)));
    }
    // From row 2 to row 18, each row must be redder than the one above it.
    for (int y = 2; y <= 18; ++y)
        QVERIFY2(red(y) > red(y - 1), qPrintable(QString("row %1 is no lighter").arg(y)));
    // The edge rows break that rule: row 0 is redder than row 1, row 19 is less red than row 18,
    // and row 20 is redder than row 19.
    QVERIFY(red(0) > red(1) && red(20) > red(19) && red(19) < red(18));
    const QImage close(kClosePicture);
    // The mask drops the alpha byte, so only the red, green and blue values are compared.
    QCOMPARE(close.pixel(0, 7) & 0xFFFFFF, 0xFFFFFFu);
    QCOMPARE(close.pixel(0, 0) & 0xFFFFFF, 0x848284u);
    QCOMPARE(close.pixel(4, 3) & 0xFFFFFF, 0x000000u);

    // The icon group: ten images in the listed order, sizes and depths.
    QImageReader icon(kIconResource);
    QCOMPARE(icon.imageCount(), 10);
    // Ten sizes, with 48, 32 and 16 each appearing twice: the first three images and the last
    // seven.
    const int sizes[] = {48, 32, 16, 256, 128, 64, 48, 32, 24, 16};
    for (int i = 0; i < 10; ++i) {
        QVERIFY(icon.jumpToImage(i));
        const QImage image = icon.read();
        QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
        // Every image in the icon must be 32 bits deep with an alpha channel.
        QCOMPARE(image.depth() == 32 && image.hasAlphaChannel(), true);
    }
    QVERIFY(!QApplication::windowIcon().isNull());
}

void MainWindowTest::passwordCannotBeCopiedOrCut() {
    // The clipboard is seeded first, so any copy or cut that reached it would replace "antes".
    QGuiApplication::clipboard()->setText("antes");
    TypePassword("secreto");
    Form1->TPassword->selectAll();
    // Both the shortcut keys and the direct calls below are tried, each on a selected password.
    QTest::keyClick(Form1->TPassword, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(Form1->TPassword, Qt::Key_X, Qt::ControlModifier);
    TypePassword("secreto");
    Form1->TPassword->selectAll();
    Form1->TPassword->copy();
    Form1->TPassword->cut(); // takes the selection away without copying it
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("antes"));
    QVERIFY(!Form1->TPassword->dragEnabled());
}

void MainWindowTest::enterAndSpacePressTheFocusedButton() {
    // With the password empty, a pressed encrypt or decrypt button says so.
    // The keypad's Enter comes as Key_Enter with the keypad's modifier.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Enter, Qt::NoModifier},
                {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}};
    // Two buttons times four keys gives eight presses, and each must open exactly one box that
    // asks for the password.
    for (TBitBtn* button : {Form1->BitBtn1, Form1->BitBtn2})
        for (const auto& press : keys) {
            button->setFocus();
            const QList<Seen> seen = Answering(
                [button, &press] { QTest::keyClick(button, press.key, press.modifiers); }, {}, 1);
            QVERIFY2(seen.size() == 1 && seen[0].text == Say(words::kPasswordRequired),
                     qPrintable(button->objectName() + " " + QString::number(press.key) + " " +
                                QString::number(press.modifiers.toInt())));
            // The main window is made active again after each box, because the offscreen platform
            // can deliver activation late.
            QVERIFY(ActivateMainWindow());
        }
}

namespace {

// Collects the whole accessible tree depth first: each node, then the subtrees of its children in
// order.
QList<QAccessibleInterface*> AccessibleTree(QAccessibleInterface* node) {
    QList<QAccessibleInterface*> all{node};
    for (int i = 0; i < node->childCount(); ++i)
        all += AccessibleTree(node->child(i));
    return all;
}

} // namespace

// A click on each control the table binds to a step of the memo runs that
// step, whichever control it is: with no password the encrypt and decrypt
// steps refuse, and the open and save steps show their dialog and, when it
// is cancelled, say so. Every action the main window has is bound once.
void MainWindowTest::eachControlRunsTheActionTheTableBindsIt() {
    for (const layout::Action action :
         {layout::Action::Encrypt, layout::Action::Decrypt, layout::Action::Open,
          layout::Action::Save, layout::Action::About, layout::Action::Minimise,
          layout::Action::Close}) {
        // Each of the seven actions must appear exactly once among the table's bindings.
        const auto bound = std::count_if(
            layout::kForm1.actions.begin(), layout::kForm1.actions.end(),
            [action](const layout::Binding& binding) { return binding.action == action; });
        QVERIFY2(bound == 1, layout::ActionName(action).data());
    }
    // Cancels the dialog. It is used only for the open and save dialogs.
    const auto cancel = [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); };
    for (const layout::Binding& binding : layout::kForm1.actions) {
        auto* control =
            Form1->findChild<QWidget*>(Name(layout::Find(layout::kForm1, binding.control)));
        QVERIFY2(control, binding.control.data());
        const auto click = [control] { QTest::mouseClick(control, Qt::LeftButton); };
        QList<Seen> seen;
        QStringList want;
        switch (binding.action) {
        case layout::Action::Encrypt:
        case layout::Action::Decrypt:
            seen = Answering(click, {});
            want = {"InformationBox", Say(words::kPasswordRequired)};
            break;
        case layout::Action::Open:
            // One answer means one modal is expected, but Answering keeps waiting while any modal
            // is open. The information box that follows the cancelled dialog therefore gets no
            // answer of its own and is closed by its default button.
            seen = Answering(click, {cancel});
            want = {"OpenDialog1", "InformationBox", Say(words::kLoadCancelled)};
            break;
        case layout::Action::Save:
            seen = Answering(click, {cancel});
            want = {"SaveDialog1", "InformationBox", Say(words::kSaveCancelled)};
            break;
        default:
            continue; // the About window, minimising and closing: their own tests
        }
        QStringList got;
        for (const Seen& modal : seen)
            got << modal.name;
        // The last box's text is appended to the names, so `want` lists the names in order and
        // then the final message.
        if (!seen.isEmpty()) got << seen.last().text;
        QVERIFY2(got == want,
                 qPrintable(QString::fromUtf8(binding.control.data(), binding.control.size()) +
                            ": " + got.join(" | ")));
        QVERIFY(ActivateMainWindow());
    }
}

void MainWindowTest::screenReadersFindNamedControls() {
    // In both windows, every focusable node of the accessible tree must have a name. A failure
    // names the object.
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2)}) {
        for (QAccessibleInterface* node :
             AccessibleTree(QAccessible::queryAccessibleInterface(window))) {
            if (node->state().focusable)
                QVERIFY2(!node->text(QAccessible::Name).isEmpty(),
                         qPrintable(node->object()->objectName()));
        }
    }
    const auto of = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    // The close and minimise pictures must present themselves as buttons that a screen reader can
    // press.
    for (TImage* picture : {Form1->Cerrar, Form1->Minimizar, Form2->Cerrar}) {
        QCOMPARE(of(picture)->role(), QAccessible::Button);
        QVERIFY(of(picture)->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
    QCOMPARE(of(Form1->Cerrar)->text(QAccessible::Name), Say(words::kCloseName));
    QCOMPARE(of(Form1->Minimizar)->text(QAccessible::Name), Say(words::kMinimiseName));
    QCOMPARE(of(Form1->Texto)->text(QAccessible::Name), Say(words::kMemoName));
    QCOMPARE(of(Form1->TPassword)->text(QAccessible::Name), Say(words::kPasswordName));
    QVERIFY(of(Form1->TPassword)->state().passwordEdit);
    // The purely decorative pictures are graphics with a description and no actions.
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

std::unique_ptr<QObject> NewMainWindowTest() {
    return std::make_unique<MainWindowTest>();
}

#include "MainWindowTest.moc"
