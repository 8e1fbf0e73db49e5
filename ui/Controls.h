// The controls the two windows are built from, named after the kinds their
// descriptions use: a picture, a text label, a framed rectangle, a panel, a
// picture button, a password edit and a memo.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <string_view>

// A picture, stretched to the control or at its own size. Reports presses
// (any button) and clicks (left button released over it). Screen readers
// see a decorative picture, or a push button once it has a name.
class TImage : public QLabel {
    Q_OBJECT
public:
    TImage(QWidget* parent, const QString& name, const QPixmap& picture, bool stretch);

    // Makes the picture a button to screen readers, named `name`; their
    // press action clicks it.
    void SetButtonName(const QString& name);
    bool IsButton() const { return button_; }

signals:
    void MouseDown();
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool button_ = false;
};

// Lets screen readers see the pictures as TImage describes, and a window
// of the program's own as a frame. Called once, when the application
// starts.
void InstallControlAccessibility();

// A transparent text label that reports presses of any mouse button.
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
           const QColor& colour);

signals:
    void MouseDown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A rectangle filled white with a one-pixel outline.
class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(QWidget* parent, const QString& name, const QColor& outline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor outline_;
};

// A borderless container. It paints nothing of its own, so what lies behind
// it shows through, as panels do under the desktop's visual style.
class TPanel : public QWidget {
    Q_OBJECT
public:
    TPanel(QWidget* parent, const QString& name);
};

// A push button with a 48 x 48 glyph centred above its caption, 4 pixels
// apart; "&" marks the access key. The glyph's lower-left pixel colour is
// transparent. Enter, like Space, presses the focused button.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    TBitBtn(QWidget* parent, const QString& name, const QString& caption, const QPixmap& glyph);

    static constexpr int kGlyphSpacing = 4;
    const QPixmap& Glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPixmap glyph_;
};

// A single-line edit that shows "*" for every character and lets nothing be
// copied, cut or dragged out of it.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    TEdit(QWidget* parent, const QString& name);
};

// A multi-line plain-text memo without a border, wrapping at word boundaries;
// Tab moves the focus on instead of inserting a tab. An editable memo takes
// files dropped on it. A line of thousands of characters is held in several
// paragraphs, and still reads, copies and takes keys as one line.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    TMemo(QWidget* parent, const QString& name, const QFont& font, bool readOnly,
          bool verticalScrollBar);

    // The whole text as the document holds it (U+2029 between paragraphs,
    // U+2028 between lines in one), without the breaks the memo puts into
    // a long line of its own accord.
    QString RawText() const;
    // The whole text as 8-bit bytes with CR LF between lines. Throws
    // EEncodingError for a character outside the 8-bit set.
    std::string Text8() const;
    // Replaces the whole text with 8-bit `bytes` (cut at the first NUL), in
    // one edit, with repainting held back meanwhile. An `undoable` edit is
    // one step of the undo history (Ctrl+Z brings back the text it
    // replaced); any other clears the history.
    void SetText8(std::string_view bytes, bool undoable = false);

signals:
    // A file from the desktop was dropped on the memo (the first one, when
    // several were). Dropped text is inserted as usual; a paste always
    // inserts text, the files' paths when the clipboard holds only files.
    void FileDropped(const QString& path);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Inserts `text` at the cursor as lines (any line end), in one edit.
    void InsertLines(QString text);
    // A line of the text was held in several paragraphs (see Controls.cpp).
    bool heldApart_ = false;
};

// A picture from the program's resources, or its "@2x" twin at a scale above
// 1 where there is one. Throws EInvalidOperation when it cannot be loaded:
// a window never shows an empty picture without saying so.
QPixmap LoadPicture(const QString& resource);
