#include "ui/Controls.h"

#include "message/Errors.h"
#include "message/Text.h"
#include "ui/Application.h"
#include "words/Words.h"

#include <QAccessibleWidget>
#include <QBitmap>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextDocument>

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
    if (!stretch) setFixedSize(picture.size());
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

QAccessibleInterface* ControlAccessible(const QString&, QObject* object) {
    if (auto* picture = qobject_cast<TImage*>(object)) return new PictureAccessible(picture);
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
    painter.fillRect(rect(), Qt::white);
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
    const int groupHeight = glyph_.height() + kGlyphSpacing + textHeight;
    QPoint shift;
    if (isDown())
        shift = {style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                 style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this)};
    const int top = (height() - groupHeight) / 2 + shift.y();
    painter.drawPixmap((width() - glyph_.width()) / 2 + shift.x(), top, glyph_);
    const QRect textRect(shift.x(), top + glyph_.height() + kGlyphSpacing, width(), textHeight);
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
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

// A text document spends most of its time per paragraph, and armoured text
// is a paragraph every 64 characters: a memo of 16 MiB would take several
// times as long as the encryption to take it in. In a long text, lines are
// therefore kept 16 to a paragraph, joined by line separators; they show,
// scroll, copy and read back (Text8) exactly as lines.
void GroupLongTextLines(QString& text) {
    constexpr qsizetype kGroupFromLines = 4096;
    constexpr int kLinesPerParagraph = 16;
    if (text.count(QLatin1Char('\n')) < kGroupFromLines) return;
    int inParagraph = 0;
    for (QChar& ch : text) {
        if (ch != QLatin1Char('\n')) continue;
        if (++inParagraph < kLinesPerParagraph)
            ch = QChar::LineSeparator;
        else
            inParagraph = 0;
    }
}

} // namespace

std::string TMemo::Text8() const {
    // The raw text keeps no-break spaces as they are (toPlainText would make
    // them spaces) and separates paragraphs with U+2029.
    const QString text = document()->toRawText();
    return sigilano::Utf16ToAnsi(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<std::size_t>(text.size())),
        sigilano::LineEnds::Translate);
}

void TMemo::SetText8(std::string_view bytes) {
    // Converted straight into the string the document takes: one pass, no
    // copy in between.
    const std::string_view text = sigilano::CutAtNul(bytes);
    QString converted(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    converted.resize(static_cast<qsizetype>(sigilano::AnsiToUtf16(
        text, sigilano::LineEnds::Translate, reinterpret_cast<char16_t*>(converted.data()))));
    GroupLongTextLines(converted);
    setUpdatesEnabled(false);
    setPlainText(converted);
    setUpdatesEnabled(true);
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
    if (!isReadOnly() && !DroppedFile(source).isEmpty()) return true;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (const QString file = DroppedFile(source); !isReadOnly() && !file.isEmpty()) {
        emit FileDropped(file);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
