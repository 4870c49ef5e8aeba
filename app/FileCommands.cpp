// The window's commands on files of any folder: "開く..." (Ctrl+O) and files dropped on the
// window open a picture, an art text file or a set file as the page that holds it would;
// "名前を付けて保存..." (Ctrl+Shift+S) saves the art under a name chosen in a dialog, and
// Ctrl+S is the text area's 保存.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/ProgramFolders.h"
#include "platform/ShiftJis.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// The names the open dialog offers, in both ASCII cases (file names of cameras are often
// upper case, and the dialog's patterns are matched as written).
QString Patterns(std::initializer_list<const char*> extensions)
{
    QStringList patterns;
    for (const char* extension : extensions) {
        patterns << QStringLiteral("*.%1").arg(QLatin1String(extension))
                 << QStringLiteral("*.%1").arg(QLatin1String(extension).toString().toUpper());
    }
    return patterns.join(QLatin1Char(' '));
}

const QString& PicturePatterns()
{
    static const QString patterns =
        Patterns({"bmp", "jpg", "jpeg", "png", "gif", "webp", "tif", "tiff", "pbm", "pgm", "ppm", "pnm"});
    return patterns;
}

// Whether the file name (without its folder) ends in the extension, ASCII case ignored.
bool HasExtension(const std::string& name, const std::string& extension)
{
    const std::string file = AsciiLower(ExtractFileName(name));
    return file.size() > extension.size() && file.compare(file.size() - extension.size(), extension.size(), extension) == 0;
}

// A file in the working folder is named as its list names it; any other by its full path.
std::string NameFromWorkingFolder(const std::string& path)
{
    const std::filesystem::path absolute(AbsoluteName(path));
    std::error_code error;
    if (absolute.parent_path() == std::filesystem::current_path(error) && !error) {
        return absolute.filename().string();
    }
    return absolute.string();
}

// Chooses the list's entry of that name as a click does; false when the list has none.
bool ChooseInList(TFileListBox& list, const std::string& name)
{
    const auto& items = list.Items();
    const auto found = std::find(items.begin(), items.end(), name);
    if (found == items.end()) {
        return false;
    }
    list.SetItemIndex(static_cast<int>(found - items.begin()));
    return true;
}

}  // namespace

void TForm1::OpenFileNamed(const std::string& path)
{
    if (WorkRunning()) {
        return;
    }
    const std::string name = NameFromWorkingFolder(path);
    if (HasExtension(name, ".txt")) {
        // As a choice in the document list, or a name typed: the question before replacing
        // unsaved work comes with it.
        if (!ChooseInList(*FileListBox2, name)) {
            Edit5->SetText(name);
        }
        if (History.IsShownFile(name)) {
            TabSet1->SetTabIndex(1);
        }
        return;
    }
    if (HasExtension(name, ".dll")) {
        // As choosing it on the settings page and applying it; table edits not saved are
        // asked about before anything changes.
        if (!AskBeforeReloadingTable()) {
            return;
        }
        TabSet1->SetTabIndex(3);
        ComboBox1->SetText(name);
        ApplyChosenSettings();
        return;
    }
    // Any other file is taken for a picture: one the program cannot read gives the picture
    // loader's own message ("拡張子 .%s の画像形式は処理できません", ...).
    TabSet1->SetTabIndex(0);
    if (!ChooseInList(*FileListBox1, name)) {
        Edit2->SetText(name);
    }
}

void TForm1::FileOpenExecute()
{
    if (WorkRunning()) {
        return;
    }
    const QString filters = QStringLiteral("画像と文字データ (%1 %2);;画像 (%1);;文字データ (%2);;漢字セット (%3);;すべてのファイル (*)")
                                .arg(PicturePatterns(), Patterns({"txt"}), Patterns({"dll"}));
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("開く"), QString(), filters);
    if (chosen.isEmpty()) {
        return;
    }
    OpenFileNamed(ToUtf8(chosen));
}

void TForm1::FileSaveAsExecute()
{
    if (WorkRunning()) {
        return;
    }
    QFileDialog dialog(this, QStringLiteral("名前を付けて保存"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString shiftJis = QStringLiteral("文字データ Shift-JIS (*.txt)");
    const QString utf8 = QStringLiteral("文字データ UTF-8 (*.txt)");
    dialog.setNameFilters({shiftJis, utf8});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    const std::string saveName = Edit5->Text() != FileListBox2->Mask() ? Edit5->Text() : ShownSaveName();
    const std::string suggested = !saveName.empty() ? saveName : std::string("art.txt");
    dialog.selectFile(ToQString(suggested));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    // The dialog itself asks before replacing a file: the user named this one.
    const std::string name = NameFromWorkingFolder(ToUtf8(dialog.selectedFiles().front()));
    if (dialog.selectedNameFilter() == utf8) {
        // A copy for other programs: the art with its line ends as they are, in UTF-8. The
        // document still has no Shift-JIS file of its own, so closing still asks.
        auto bytes = std::make_shared<std::string>();
        const Document& art = Memo1->ConstLines();
        if (!RunInBackground(*this, nullptr, [&art, bytes, &name](WorkProgress& progress) {
                progress.Commit();
                *bytes = SjisToUtf8(art.Text());
                SaveWholeFile(name, *bytes);
            })) {
            return;
        }
        ReportWritten(name);
        return;
    }
    if (!SaveDocumentAs(name, true)) {
        return;
    }
    // The document is now that file's: 保存 goes there, and the panels name it.
    History.Shown().nameBox = name;
    Edit5->RestoreText(name);
    FileListBox2->RestoreChoice(name);
    Panel17->SetCaption(name);
    History.Shown().caption = name;
    History.Shown().picture.clear();
    History.Shown().opened = name;
    ShowDocumentState();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!WorkRunning() && event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

// The first local file dropped opens; several files at once would each replace the last.
void TForm1::dropEvent(QDropEvent* event)
{
    if (WorkRunning()) {
        event->ignore();
        return;
    }
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            const std::string path = ToUtf8(url.toLocalFile());
            RunEvent([this, &path]() { OpenFileNamed(path); });
            return;
        }
    }
    event->ignore();
}

void TForm1::ConnectFileCommands()
{
    setAcceptDrops(true);
    const auto windowAction = [this](QAction* action, const QKeySequence& keys, std::function<void()> handler) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        QObject::connect(action, &QAction::triggered, this, [handler = std::move(handler)]() { RunEvent(handler); });
    };
    windowAction(OpenAction, QKeySequence(Qt::CTRL | Qt::Key_O), [this]() { FileOpenExecute(); });
    windowAction(SaveAsAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this]() { FileSaveAsExecute(); });
    windowAction(SaveAction, QKeySequence(Qt::CTRL | Qt::Key_S), [this]() {
        if (!WorkRunning()) {
            Save1Click();
        }
    });
    // 終了 closes the window as 終了(&X) and the title bar do: the close questions come first.
    windowAction(QuitAction, QKeySequence(Qt::CTRL | Qt::Key_Q), [this]() { close(); });
    QObject::connect(PrintAction, &QAction::triggered, PrintAction, [this]() {
        RunEvent([this]() {
            if (!WorkRunning()) {
                Button11Click();
            }
        });
    });
    QObject::connect(TableBuildingAction, &QAction::triggered, TableBuildingAction,
                     [this]() { RunEvent([this]() { ShowTableBuildingPage(); }); });
    // The menu shows each command's keys beside it.
    for (QAction* action : FileButton->menu()->actions()) {
        action->setShortcutVisibleInContextMenu(true);
    }
}
