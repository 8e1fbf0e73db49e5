// What the window tests share: the windows the program built, boxes and
// dialogs answered as they open and recorded, the password typed key by
// key, and a folder of the test's own. Each file holds the tests of one
// window or concern; GuiTest.cpp runs them in order, closing test last.
#pragma once

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Layout.h"
#include "ui/Look.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include "errors/Errors.h"
#include "format/Message.h"
#include "layout/Windows.h"
#include "text/Text.h"
#include "words/Words.h"

#include "FileFixtures.h"
#include "TestUtil.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>

#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QMimeData>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

// What a modal box showed before it was answered.
struct Seen {
    QString name; // the box's object name: InformationBox, ErrorBox, ...
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList nameFilters;  // a file dialog's
    QRect geometry;           // where it stood once shown
    bool busyPointer = false; // it showed the busy cursor
};

using Answer = std::function<void(QWidget*)>;

// Presses a box's default button, or cancels a dialog.
void PressDefault(QWidget* modal);

// Puts `path` in the name field as a user typing it there would, the field
// having the focus, and accepts. (selectFile leaves a focused field alone,
// and a field without the focus keeps the list's earlier selection beside
// the typed name.)
Answer ChooseFileAnswer(const QString& path);

// Runs `action`, which is expected to open `expected` modal windows one
// after another (by default one per answer, at least one), answers each with
// the next of `answers` (pressing its default button past the last) and
// records what it showed. Access keys click their button a moment later, so
// this also waits for the modals that open after `action` has returned.
QList<Seen> Answering(const std::function<void()>& action, QList<Answer> answers,
                      int expected = -1);

// Makes the main window the active one, as the window manager would after a
// dialog closes. The offscreen platform delivers activation late, so a closed
// dialog's activation can arrive after it has gone: wait until it settles.
bool ActivateMainWindow();

// The main window active with an empty memo and password, the focus in the
// password field: where every test starts.
void ResetMainWindow();

QString Memo();
void SetMemo8(std::string_view bytes);

// Types the password key by key; QTest has keys only for ASCII, so other
// characters go in as an input method would put them.
void TypePassword(const QString& password);

// A test object with a folder of its own.
class GuiTest : public QObject {
    Q_OBJECT
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// The test objects, in the order they run.
std::unique_ptr<QObject> NewMainWindowTest();
std::unique_ptr<QObject> NewMemoButtonsTest();
std::unique_ptr<QObject> NewFilesTest();
std::unique_ptr<QObject> NewAboutWindowTest();
std::unique_ptr<QObject> NewCommandLineTest();
std::unique_ptr<QObject> NewFrameTest();
