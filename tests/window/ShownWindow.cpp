/*
 * Drives the real main window for tests, with input going in by two routes. Click, Key and Type
 * hand events straight to a widget through QTest, while XKeys and XClick run xdotool so that the X
 * server delivers them; both routes end in Settle, so the next step sees their effects. The form
 * exists only from Start on, and whatever uses it must come later. Restart replaces it with a new
 * form over the same folder. Missing targets and expired waits throw.
 */
#include "window/ShownWindow.h"

#include "app/TextView.h"
#include "platform/ShiftJis.h"
#include "support/BmpBuilder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string ShippedSetFile()
{
    // Binary mode hands the bytes over unchanged.
    std::ifstream in(std::string(TESSARUNE_SOURCE_DIR) + "/data/MSG.dll", std::ios::binary);
    if (!in) {
        throw std::runtime_error("the shipped set file cannot be read");
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SmallPicture(int width, int height, unsigned seed)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixels = PackRows(width, height, 24, [seed](int x, int y) {
        // Unsigned arithmetic wraps, so any seed is fine, and the shift keeps the upper 24 bits of
        // the 32-bit product as the colour. At pixel (0, 0), seed 0 gives 0 and seed 1 gives
        // 0xC17C31.
        const unsigned v = (static_cast<unsigned>(x * 37 + y * 91) + seed * 53) * 2654435761U;
        return (v >> 8) & 0xFFFFFFU;
    });
    return BuildBmp(layout);
}

ShownWindow::ShownWindow() = default;

ShownWindow::~ShownWindow()
{
    if (m_form) {
        // The form goes first, so events still queued run in Settle while the folder and the
        // dialog recorder exist.
        m_form->hide();
        m_form.reset();
        Settle();
    }
}

void ShownWindow::Restart()
{
    // A refused close returns false, and the form is then kept.
    if (!m_form->close()) {
        throw std::runtime_error("the window did not close");
    }
    m_form.reset();
    Settle();
    Start();
}

void ShownWindow::Start()
{
    // An existing bin/ is no error here, which lets Restart come through with the settings of the
    // run before.
    std::filesystem::create_directory(m_folder.Path() + "/bin");
    m_form = std::make_unique<TForm1>(m_folder.Path() + "/bin/tessarune");
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
    // Activation is only a request to the window system, so its answer has to be waited for.
    if (!QTest::qWaitForWindowActive(m_form.get(), 5000)) {
        throw std::runtime_error("the window did not become active");
    }
    Settle();
}

void ShownWindow::Click(QWidget* widget, Qt::MouseButton button, QPoint at)
{
    // (-1, -1) is the default argument and stands for the widget's centre.
    if (at == QPoint(-1, -1)) {
        at = widget->rect().center();
    }
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
    Settle();
}

void ShownWindow::ClickTab(int index)
{
    QTabBar* bar = m_form->TabSet1->Widget();
    Click(bar, Qt::LeftButton, bar->tabRect(index).center());
}

void ShownWindow::ChooseRadio(QWidget* group, const std::string& caption)
{
    for (QRadioButton* button : group->findChildren<QRadioButton*>()) {
        if (button->text() == QString::fromStdString(caption)) {
            // A radio button can be wider than the part that reacts to the mouse, so its centre
            // might miss.
            Click(button, Qt::LeftButton, QPoint(8, button->height() / 2));  // on its circle
            return;
        }
    }
    throw std::runtime_error("no radio button " + caption);
}

void ShownWindow::EnterAccessCode()
{
    ClickTab(2);
    Click(m_form->Edit4->Widget());
    // Selecting all first makes the typed text replace what the box held.
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("Quintbel");
    Click(m_form->Button8);
    // Taking the boxes here leaves later checks with only those their own steps cause.
    m_dialogs.Take();
}

void ShownWindow::StartOnTableBuildingPage()
{
    Start();
    EnterAccessCode();
}

void ShownWindow::SaveTableAs(const std::string& name)
{
    Click(m_form->Edit7->Widget());
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(name);
    Click(m_form->Button18);
}

void ShownWindow::Reactivate()
{
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get(), 3000)) {
        throw std::runtime_error("the window did not become active again");
    }
}

void ShownWindow::XKeys(const char* keys)
{
    Reactivate();
    // This blocks until xdotool has exited; the window handles the keys only when Settle runs the
    // event loop.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
    Settle();
}

void ShownWindow::ClickEntry(QListWidget* list, const std::string& name)
{
    const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
    if (found.isEmpty()) {
        throw std::runtime_error("no list entry " + name);
    }
    // The item's rectangle is in viewport coordinates, so an entry scrolled out of view would be
    // clicked outside the viewport.
    list->scrollToItem(found.front());
    Click(list->viewport(), Qt::LeftButton, list->visualItemRect(found.front()).center());
}

QWidget* ShownWindow::FocusWidget() const
{
    return QApplication::focusWidget();
}

void ShownWindow::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // With no focus widget the key goes to the form itself.
    QWidget* target = FocusWidget() != nullptr ? FocusWidget() : m_form.get();
    QTest::keyClick(target, key, modifiers);
    Settle();
}

void ShownWindow::Type(const std::string& latin1)
{
    QWidget* target = FocusWidget() != nullptr ? FocusWidget() : m_form.get();
    // Each byte becomes one character, so a two-byte Shift-JIS character would arrive as two.
    QTest::keyClicks(target, QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())));
    Settle();
}

void ShownWindow::XClick(QWidget* widget, QPoint at, int button)
{
    // Through the X server, as the pointer does: Qt makes the context menu event itself only
    // from a real press of the right button.
    const QPoint global = widget->mapToGlobal(at);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                  QString::number(global.y()), QStringLiteral("click"),
                                                  QString::number(button)});
    Settle();
}

void ShownWindow::ContextMenuItem(const std::string& caption)
{
    TextView* area = m_form->Memo1->Widget();
    XClick(area->viewport(), QPoint(20, 20), 3);
    const bool opened = QTest::qWaitFor([]() { return QApplication::activePopupWidget() != nullptr; }, 3000);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!opened || menu == nullptr || !menu->isVisible()) {
        throw std::runtime_error("the context menu did not open");
    }
    for (QAction* action : menu->actions()) {
        if (action->text() == QString::fromStdString(caption)) {
            XClick(menu, menu->actionGeometry(action).center(), 1);
            // The next step must not start while the popup still takes the input.
            if (!QTest::qWaitFor([]() { return QApplication::activePopupWidget() == nullptr; }, 3000)) {
                throw std::runtime_error("the context menu stayed open after " + caption);
            }
            Settle();
            return;
        }
    }
    // Closed before the throw, so that no popup outlives the failure.
    menu->close();
    throw std::runtime_error("no context menu item " + caption);
}

void ShownWindow::FileMenuEntry(const std::string& caption)
{
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get(), 3000)) {
        throw std::runtime_error("the window did not become active again");
    }
    QMenu* menu = m_form->FileButton->menu();
    QAction* entry = nullptr;
    // There is no break, so of several entries with this caption the last one is taken.
    for (QAction* action : menu->actions()) {
        if (action->text().toStdString() == caption) {
            entry = action;
        }
    }
    // Checked before the menu is opened, so this throw leaves no menu open.
    if (entry == nullptr) {
        throw std::runtime_error("no menu entry " + caption);
    }
    bool clicked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&]() {
        if (QApplication::activePopupWidget() != menu || !menu->isVisible()) {
            return;
        }
        // Stopped before the click, because XClick runs events through Settle and another timeout
        // would click again.
        poll.stop();
        // Set ahead of the click, since XClick may return late if the entry's action runs an event
        // loop of its own.
        clicked = true;
        XClick(menu, menu->actionGeometry(entry).center(), 1);
    });
    // The poll has to be running before the button is clicked: that click may not return until the
    // menu has closed.
    poll.start();
    XClick(m_form->FileButton, m_form->FileButton->rect().center(), 1);
    if (!QTest::qWaitFor([&]() { return clicked; }, 10000)) {
        throw std::runtime_error("the ファイル menu did not open");
    }
    Settle();
}

void ShownWindow::Settle()
{
    // Handlers can queue further events, so several rounds are run. Each ends when nothing is
    // pending or after about 50 ms, though a single long handler is not cut short.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void ShownWindow::Screenshot(const std::string& name)
{
    const QByteArray folder = qgetenv("TESSARUNE_SCREENSHOTS");
    // Without the variable no events are run either, so a test cannot rely on this call to settle
    // the window.
    if (folder.isEmpty()) {
        return;
    }
    Settle();
    QTest::qWait(100);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
}

std::string ShownWindow::ShownText() const
{
    // The text area separates its lines by LF alone; the document's line ends are CR LF.
    Document shown;
    // Goes through Document so that the result can be compared directly with the text of the
    // form's own document.
    shown.SetText(Utf8ToSjis(m_form->Memo1->Widget()->ShownText().toStdString()));
    return shown.Text();
}
