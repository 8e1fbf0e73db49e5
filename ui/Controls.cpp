#include "ui/Controls.h"

#include "errors/Errors.h"
#include "memo/Memo.h"
#include "text/Text.h"
#include "ui/Application.h"
#include "ui/Look.h"
#include "words/Words.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QBitmap>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

void Name(QWidget* widget, const QString& name) {
    widget->setObjectName(name);
}

// Shows "*" for every character of a password, whatever the desktop's style
// would show.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QPixmap LoadPicture(const QString& resource) {
    // On a screen at a scale above 1 the picture drawn twice as large, where
    // there is one, rather than the small one blown up.
    if (qApp->devicePixelRatio() > 1) {
        const qsizetype dot = resource.lastIndexOf(QLatin1Char('.'));
        QPixmap large;
        if (large.load(resource.left(dot) + QLatin1String("@2x") + resource.mid(dot))) {
            large.setDevicePixelRatio(2);
            return large;
        }
    }
    QPixmap picture;
    if (!picture.load(resource))
        throw sigilano::EInvalidOperation(words::PictureNotLoaded(resource.toStdString()));
    return picture;
}

// --- TImage -------------------------------------------------------------------

TImage::TImage(QWidget* parent, const QString& name, const QPixmap& picture, bool stretch)
    : QLabel(parent) {
    Name(this, name);
    setPixmap(picture);
    setScaledContents(stretch);
    if (!stretch) setFixedSize(picture.deviceIndependentSize().toSize());
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetButtonName(const QString& name) {
    setAccessibleName(name);
    button_ = true;
}

namespace {

// A picture as a screen reader sees it: a button with its press action, or
// a decorative image with no name and no action.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(TImage* picture) : QAccessibleWidget(picture) {}

    // Asked each time: the interface may exist before the picture is named.
    QAccessible::Role role() const override {
        return Picture()->IsButton() ? QAccessible::Button : QAccessible::Graphic;
    }
    QString text(QAccessible::Text kind) const override {
        if (!Picture()->IsButton() && kind == QAccessible::Description)
            return Say(words::kDecorativePicture);
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        if (Picture()->IsButton()) return {pressAction()};
        return {};
    }
    void doAction(const QString& action) override {
        if (Picture()->IsButton() && action == pressAction()) emit Picture()->Click();
    }

private:
    TImage* Picture() const { return static_cast<TImage*>(widget()); }
};

QAccessibleInterface* ControlAccessible(const QString& className, QObject* object) {
    if (auto* picture = qobject_cast<TImage*>(object)) return new PictureAccessible(picture);
    // A window of the program's own (the main window is a plain widget)
    // is a frame to a screen reader, as the desktop's windows are; Qt's
    // own kinds of window (dialogs, boxes, popups) speak for themselves.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->windowType() == Qt::Window &&
        className == QLatin1String(object->metaObject()->className()) &&
        !object->inherits("QDialog") && !object->inherits("QMainWindow"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallControlAccessibility() {
    QAccessible::installFactory(ControlAccessible);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit MouseDown();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

// --- TLabel -------------------------------------------------------------------

TLabel::TLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
               const QColor& colour)
    : QLabel(text, parent) {
    Name(this, name);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    adjustSize();
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit MouseDown();
}

// --- TShape -------------------------------------------------------------------

TShape::TShape(QWidget* parent, const QString& name, const QColor& outline)
    : QWidget(parent), outline_(outline) {
    Name(this, name);
    setFocusPolicy(Qt::NoFocus);
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kWhite);
    painter.setPen(outline_);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- TPanel -------------------------------------------------------------------

TPanel::TPanel(QWidget* parent, const QString& name) : QWidget(parent) {
    Name(this, name);
    setFocusPolicy(Qt::NoFocus);
}

// --- TBitBtn ------------------------------------------------------------------

TBitBtn::TBitBtn(QWidget* parent, const QString& name, const QString& caption, const QPixmap& glyph)
    : QPushButton(caption, parent), glyph_(glyph) {
    Name(this, name);
    const QImage image = glyph.toImage();
    const QRgb transparent = image.pixel(0, image.height() - 1);
    glyph_.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void TBitBtn::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // The glyph and the caption are centred together as one group.
    const int textHeight = fontMetrics().height();
    const QSize glyph = glyph_.deviceIndependentSize().toSize();
    const int groupHeight = glyph.height() + kGlyphSpacing + textHeight;
    QPoint shift;
    if (isDown())
        shift = {style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                 style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this)};
    const int top = (height() - groupHeight) / 2 + shift.y();
    painter.drawPixmap((width() - glyph.width()) / 2 + shift.x(), top, glyph_);
    const QRect textRect(shift.x(), top + glyph.height() + kGlyphSpacing, width(), textHeight);
    style()->drawItemText(&painter, textRect,
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter comes with the keypad's modifier.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool TBitBtn::event(QEvent* event) {
    // Alt with the access key presses the button and leaves the focus on
    // it, as a Windows button does; a Qt button would leave it where it was.
    if (event->type() == QEvent::Shortcut && isEnabled() && isVisible() &&
        !static_cast<QShortcutEvent*>(event)->isAmbiguous())
        setFocus(Qt::ShortcutFocusReason);
    return QPushButton::event(event);
}

// --- TEdit --------------------------------------------------------------------

TEdit::TEdit(QWidget* parent, const QString& name) : QLineEdit(parent) {
    Name(this, name);
    auto* style = new StarPasswordStyle;
    style->setParent(this);
    setStyle(style);
    // Password mode also turns off copy, cut and dragging the text out.
    setEchoMode(QLineEdit::Password);
    setFocusPolicy(Qt::StrongFocus);
}

// --- TMemo --------------------------------------------------------------------

TMemo::TMemo(QWidget* parent, const QString& name, const QFont& font, bool readOnly,
             bool verticalScrollBar)
    : QPlainTextEdit(parent) {
    Name(this, name);
    setFont(font);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    document()->setDocumentMargin(2);
    if (readOnly) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

namespace {

// Paragraph breaks the memo made itself, inside a long line, carry this
// property on the paragraph after them; they are no line breaks of the text.
constexpr int kHeldApart = QTextFormat::UserProperty + 1;

// A text document lays a paragraph out whole, and again on every change to
// it: a line of megabytes (base64 without line breaks, a minified file)
// took seconds per keystroke. A longer line is therefore held in paragraphs
// of this many characters at most, with breaks that are not the text's.
constexpr qsizetype kLongestParagraph = 4096;

// A text document spends most of its time per paragraph, and armoured text
// is a paragraph every 64 characters: a memo of 16 MiB would take several
// times as long as the encryption to take it in. In a long text, lines are
// therefore kept 16 to a paragraph, joined by line separators; they show,
// scroll, copy and read back (Text8) exactly as lines. A line too long to
// share a paragraph stands in its own.
void GroupLongTextLines(QString& text) {
    constexpr qsizetype kGroupFromLines = 4096;
    constexpr int kLinesPerParagraph = 16;
    if (text.count(QLatin1Char('\n')) < kGroupFromLines) return;
    int inParagraph = 0;
    qsizetype paragraphStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != QLatin1Char('\n')) continue;
        const qsizetype next = text.indexOf(QLatin1Char('\n'), at + 1);
        const qsizetype nextEnd = next < 0 ? text.size() : next;
        if (++inParagraph < kLinesPerParagraph && nextEnd - paragraphStart <= kLongestParagraph) {
            text[at] = QChar::LineSeparator;
        } else {
            inParagraph = 0;
            paragraphStart = at + 1;
        }
    }
}

// Where lines longer than kLongestParagraph are to be held apart: the
// positions in `text` before which a paragraph break goes, in order. At a
// space where there is one near the end of the part, so that a word is
// seldom broken.
std::vector<qsizetype> HoldApartAt(const QString& text) {
    std::vector<qsizetype> breaks;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != QLatin1Char('\n') &&
            text[at] != QChar::ParagraphSeparator)
            continue;
        for (qsizetype part = start; at - part > kLongestParagraph;) {
            qsizetype cut = part + kLongestParagraph;
            for (qsizetype space = cut - 1; space > cut - 256; --space)
                if (text[space] == QLatin1Char(' ')) {
                    cut = space + 1;
                    break;
                }
            breaks.push_back(cut);
            part = cut;
        }
        start = at + 1;
    }
    return breaks;
}

QString WithBreaks(const QString& text, const std::vector<qsizetype>& breaks) {
    QString out(text.size() + qsizetype(breaks.size()), Qt::Uninitialized);
    QChar* to = out.data();
    qsizetype from = 0;
    for (const qsizetype cut : breaks) {
        to = std::copy(text.constData() + from, text.constData() + cut, to);
        *to++ = QChar::ParagraphSeparator;
        from = cut;
    }
    std::copy(text.constData() + from, text.constData() + text.size(), to);
    return out;
}

bool HeldApart(const QTextBlock& block) {
    return block.blockFormat().hasProperty(kHeldApart);
}

// Marks the paragraphs that start at `breaks` (see HoldApartAt) as held
// apart, in a document holding the text with those breaks in it.
void MarkHeldApart(QTextDocument* document, const std::vector<qsizetype>& breaks) {
    QTextBlockFormat held;
    held.setProperty(kHeldApart, true);
    // The k-th break (from 1) stands before position cut + k.
    qsizetype added = 0;
    for (const qsizetype cut : breaks)
        QTextCursor(document->findBlock(int(cut + ++added))).mergeBlockFormat(held);
}

// The text of `block` from `from` up to `to` (positions in the document),
// with the breaks between paragraphs that are the text's own as U+2029.
QString TextBetween(const QTextDocument* document, int from, int to) {
    QString text;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !HeldApart(block)) text += QChar::ParagraphSeparator;
        const int start = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        if (end > start) text += block.text().mid(start, end - start);
    }
    return text;
}

} // namespace

QString TMemo::RawText() const {
    // The raw text keeps no-break spaces as they are (toPlainText would make
    // them spaces) and separates paragraphs with U+2029.
    if (!heldApart_) return document()->toRawText();
    return TextBetween(document(), 0, document()->characterCount() - 1);
}

std::string TMemo::Text8() const {
    const QString text = RawText();
    return sigilano::Utf16ToAnsi(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<std::size_t>(text.size())),
        sigilano::LineEnds::Translate);
}

void TMemo::SetText8(std::string_view bytes, bool undoable) {
    // Converted straight into the string the document takes: one pass, no
    // copy in between, unless a line is long enough to be held apart.
    const std::string_view text = sigilano::CutAtNul(bytes);
    QString converted(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    converted.resize(static_cast<qsizetype>(sigilano::AnsiToUtf16(
        text, sigilano::LineEnds::Translate, reinterpret_cast<char16_t*>(converted.data()))));
    GroupLongTextLines(converted);
    const std::vector<qsizetype> breaks = HoldApartAt(converted);
    if (!breaks.empty()) converted = WithBreaks(converted, breaks);
    setUpdatesEnabled(false);
    QTextDocument* document = this->document();
    if (undoable) {
        // One edit in the undo history: undone, the text it replaced comes
        // back whole, its own long lines still held apart; the breaks of
        // the new one are marked within the same edit. The text brought
        // back may hold breaks of the memo's own, whatever the new one has.
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        QTextBlockFormat own = cursor.blockFormat();
        own.clearProperty(kHeldApart);
        cursor.setBlockFormat(own);
        cursor.insertText(converted);
        MarkHeldApart(document, breaks);
        cursor.endEditBlock();
        heldApart_ = heldApart_ || !breaks.empty();
        // Where setPlainText leaves the view: the cursor and the scroll at
        // the start.
        cursor.movePosition(QTextCursor::Start);
        setTextCursor(cursor);
        verticalScrollBar()->setValue(0);
    } else {
        // The undo history goes with the text it held.
        setPlainText(converted);
        heldApart_ = !breaks.empty();
        if (heldApart_) {
            // Marked outside the undo history, which has nothing to undo.
            document->setUndoRedoEnabled(false);
            MarkHeldApart(document, breaks);
            document->setUndoRedoEnabled(true);
        }
    }
    setUpdatesEnabled(true);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A new paragraph is the text's own line break, whatever paragraph it
    // starts in (Qt's would take the format of the one it splits).
    if (event == QKeySequence::InsertParagraphSeparator) {
        QTextBlockFormat own = cursor.blockFormat();
        own.clearProperty(kHeldApart);
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(own);
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    if (cursor.hasSelection()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // At a break the memo made, Backspace and Delete take the character
    // beyond it, as they would in the one line the text has there.
    const QTextBlock block = cursor.block();
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier &&
        cursor.atBlockStart() && HeldApart(block) && block.previous().length() > 1) {
        cursor.movePosition(QTextCursor::PreviousCharacter);
        cursor.deletePreviousChar();
        cursor.movePosition(QTextCursor::NextCharacter);
        setTextCursor(cursor);
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
        cursor.atBlockEnd() && block.next().isValid() && HeldApart(block.next()) &&
        block.next().length() > 1) {
        const int at = cursor.position();
        cursor.movePosition(QTextCursor::NextCharacter);
        cursor.deleteChar();
        cursor.setPosition(at);
        setTextCursor(cursor);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (!heldApart_) return QPlainTextEdit::createMimeDataFromSelection();
    // As Qt copies plain text: every break a LF, no-break spaces as spaces.
    QString text = TextBetween(document(), cursor.selectionStart(), cursor.selectionEnd());
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

namespace {

// The first local file among what is dropped, or an empty path.
QString DroppedFile(const QMimeData* source) {
    if (!source->hasUrls()) return {};
    for (const QUrl& url : source->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

} // namespace

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasUrls() || QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    // A paste, or a drop of anything but a file: text at the cursor, one
    // edit the user can undo. Addresses alone (a file manager's copied
    // files) are their paths as text, not the addresses Qt would make of
    // them.
    const QStringList formats = source->formats();
    const bool plainText = std::any_of(formats.begin(), formats.end(), [](const QString& format) {
        return format.startsWith(QLatin1String("text/plain"));
    });
    if (plainText || !source->hasUrls()) {
        InsertLines(source->text());
        return;
    }
    QStringList paths;
    for (const QUrl& url : source->urls())
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    InsertLines(paths.join(QLatin1Char('\n')));
}

void TMemo::InsertLines(QString text) {
    // Up to its first NUL, which the memo does not hold; each line break of
    // the text its own; a long line held apart as the memo holds the lines
    // it loads; one edit to undo.
    memo::SetMemoText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())),
                      [&text](std::u16string_view held) {
                          text.truncate(static_cast<qsizetype>(held.size()));
                          return true;
                      });
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const std::vector<qsizetype> breaks = HoldApartAt(text);
    QTextCursor cursor = textCursor();
    QTextBlockFormat own = cursor.blockFormat();
    own.clearProperty(kHeldApart);
    QTextBlockFormat held = own;
    held.setProperty(kHeldApart, true);
    cursor.beginEditBlock();
    auto cut = breaks.begin();
    qsizetype from = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        const bool lineEnd = at == text.size() || text[at] == QLatin1Char('\n');
        const bool heldEnd = cut != breaks.end() && *cut == at;
        if (!lineEnd && !heldEnd) continue;
        cursor.insertText(text.mid(from, at - from));
        if (heldEnd) {
            cursor.insertBlock(held);
            ++cut;
            from = at;
            if (!lineEnd) continue;
        }
        if (at < text.size()) cursor.insertBlock(own);
        from = at + 1;
    }
    cursor.endEditBlock();
    heldApart_ = heldApart_ || !breaks.empty();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TMemo::dropEvent(QDropEvent* event) {
    // Only a drop loads a file.
    if (const QString file = DroppedFile(event->mimeData()); !isReadOnly() && !file.isEmpty()) {
        event->acceptProposedAction();
        emit FileDropped(file);
        return;
    }
    QPlainTextEdit::dropEvent(event);
}
