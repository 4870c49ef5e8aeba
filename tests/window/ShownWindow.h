#pragma once

// The real main window, shown and active on an X server (run under Xvfb with the xcb
// platform), driven the way a person drives it: mouse clicks on the shown widgets, key
// presses to the focus widget, Tab presses that move the focus, tab-strip clicks, context
// menu items and the clipboard. Message boxes are answered by the dialog recorder.

#include "app/Unit1.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QPoint>
#include <Qt>

#include <memory>
#include <string>

class QListWidget;
class QWidget;

// The set file shipped with the program, as bytes.
std::string ShippedSetFile();
// A small 24-bit bitmap of varied colours, deterministic for the seed.
std::string SmallPicture(int width, int height, unsigned seed);

class ShownWindow {
public:
    // Makes a fresh current folder; files are written with Folder().Write before Start().
    ShownWindow();
    ~ShownWindow();

    TempFolder& Folder() { return m_folder; }
    RecordingDialogs& Boxes() { return m_dialogs; }
    TForm1& Form() { return *m_form; }

    // Creates the window over the folder (its settings file goes into bin/), shows it and
    // waits until it is the active window. Throws when the window never becomes active.
    void Start();
    // Closes the window as the user does (a question is answered by the recorder) and starts
    // the program's next run over the same settings: a new window, shown and active.
    void Restart();

    void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1));
    void ClickTab(int index);
    // Clicks the list's entry of that name (scrolled into view first). Throws when absent.
    void ClickEntry(QListWidget* list, const std::string& name);
    // Clicks, on its circle, the radio button of that caption (UTF-8) in the group. Throws
    // when absent.
    void ChooseRadio(QWidget* group, const std::string& caption);
    // Types the access code into the table editor page's character box and presses 追加(&A),
    // which opens the table-building page; the boxes shown meanwhile are dropped.
    void EnterAccessCode();
    // Starts the window (Start) and opens the table-building page with the access code
    // (EnterAccessCode).
    void StartOnTableBuildingPage();
    // Types the name into the table-building page's FileName box (Edit7) and presses its 保存;
    // the boxes shown meanwhile stay for the test to take.
    void SaveTableAs(const std::string& name);
    // Makes the window the active one again (after a dialog, a menu or a file dialog), so that
    // the X server's keyboard reaches it. Throws when it does not become active.
    void Reactivate();
    // Keys pressed on the X server's keyboard (xdotool's names: "ctrl+o", "ctrl+shift+s"), so
    // the window's shortcuts see them as a person's; the window is made active first.
    void XKeys(const char* keys);
    // Keys to the widget that has the focus now, as the keyboard sends them.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Type(const std::string& latin1);
    // Opens the text area's context menu with the right button and clicks its item of that
    // caption. Throws when the menu or the item is missing.
    void ContextMenuItem(const std::string& caption);
    // Opens the ファイル menu with a click and clicks its entry of that caption, both through
    // the X server (the menu runs its own event loop while it is open: its entry is clicked
    // from a poll inside that loop). Throws when the entry is missing or the menu never opens.
    void FileMenuEntry(const std::string& caption);
    // A click of X pointer button 1 (left) or 3 (right) at a point of the widget, sent to the
    // X server.
    void XClick(QWidget* widget, QPoint at, int button);
    // Lets queued events (the text area's refresh, repaints) run.
    void Settle();
    // Saves a screenshot of the whole X screen under this name in TESSARUNE_SCREENSHOTS
    // (nothing when that is not set).
    void Screenshot(const std::string& name);

    QWidget* FocusWidget() const;
    // The text area's text as shown, in Shift-JIS bytes.
    std::string ShownText() const;

private:
    TempFolder m_folder;
    RecordingDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
};
