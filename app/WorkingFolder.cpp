// The working folder: "フォルダを開く..." (Ctrl+Shift+O) and "最近使ったフォルダ" in the ファイル
// menu choose it, every file list follows it, and the picture list leaves out the program's own
// exports unless "書き出した画像も一覧に表示" is checked, and lists the documented kinds
// (kPictureMask) unless "すべての画像を表示" is checked. The choices are kept in the window's
// own settings file (WindowSettingsFile), never in the settings file.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "document/OwnExports.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QSettings>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char* kRecentFoldersKey = "folders/recent";
constexpr const char* kShowExportsKey = "folders/showExports";
constexpr const char* kAllPicturesKey = "folders/showAllPictures";

bool EndsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::string TForm1::WindowSettingsFile() const
{
    const std::filesystem::path settings(m_settingsPlace.path);
    return (settings.parent_path() / (settings.stem().string() + "-window.ini")).string();
}

std::vector<std::string> TForm1::RecentFolders() const
{
    const QSettings state(ToQString(WindowSettingsFile()), QSettings::IniFormat);
    std::vector<std::string> folders;
    for (const QString& folder : state.value(QString::fromLatin1(kRecentFoldersKey)).toStringList()) {
        if (!folder.isEmpty() && static_cast<int>(folders.size()) < kRecentFolderCount) {
            folders.push_back(ToUtf8(folder));
        }
    }
    return folders;
}

// The folder goes to the top of the recent folders; the oldest beyond kRecentFolderCount go.
void TForm1::RememberFolder(const std::string& folder)
{
    std::vector<std::string> folders = RecentFolders();
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    folders.insert(folders.begin(), folder);
    if (static_cast<int>(folders.size()) > kRecentFolderCount) {
        folders.resize(kRecentFolderCount);
    }
    QStringList list;
    for (const std::string& kept : folders) {
        list << ToQString(kept);
    }
    QSettings state(ToQString(WindowSettingsFile()), QSettings::IniFormat);
    state.setValue(QString::fromLatin1(kRecentFoldersKey), list);
}

void TForm1::ShowRecentFolders()
{
    // The entries go once the running event is over: this runs from an entry's own click.
    for (QAction* action : RecentFoldersMenu->actions()) {
        RecentFoldersMenu->removeAction(action);
        action->deleteLater();
    }
    const std::vector<std::string> folders = RecentFolders();
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    for (const std::string& folder : folders) {
        // "&" would mark the menu's key: written twice it shows as itself.
        QString caption = ToQString(folder);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = RecentFoldersMenu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(folder == current);
        QObject::connect(action, &QAction::triggered, this, [this, folder]() {
            RunEvent([this, folder]() { ChangeWorkingFolder(folder); });
        });
    }
    RecentFoldersMenu->setEnabled(!folders.empty());
}

void TForm1::ChangeWorkingFolder(const std::string& folder)
{
    if (WorkRunning()) {
        return;
    }
    const std::string target = AbsoluteName(folder);
    std::error_code error;
    if (!std::filesystem::is_directory(target, error) || ::access(target.c_str(), R_OK | X_OK) != 0) {
        throw EPlatformError(FormatMessage("フォルダ %s を開けません。フォルダがあり、読めることを確かめてください", target));
    }
    const std::string left = std::filesystem::current_path(error).string();
    if (!error && !left.empty()) {
        // A name of a file of the folder left (relative, naming a file there now) becomes its
        // full path: the picture shown, the document's names (shown, and kept for undo and
        // redo), the set file in use. Masks and names typed for files still to be made stay
        // as they are, relative to the new folder.
        const auto fullName = [](const std::string& name) {
            if (name.empty() || name.front() == '/' || !NameExists(name)) {
                return name;
            }
            return AbsoluteName(name);
        };
        Edit2->RestoreText(fullName(Edit2->Text()));
        Edit5->RestoreText(fullName(Edit5->Text()));
        Panel17->SetCaption(fullName(Panel17->Caption()));
        History.RenameAll(fullName);
        SetFilePath = fullName(SetFilePath);
    }
    if (::chdir(target.c_str()) != 0) {
        throw EPlatformError(FormatMessage("フォルダ %s を開けません。フォルダがあり、読めることを確かめてください", target));
    }
    FileListBox1->ChangeFolder(target);
    FileListBox2->ChangeFolder(target);
    FileListBox3->ChangeFolder(target);
    // The set files offered on the settings page are the new folder's first; the set file
    // chosen there stays as it was chosen.
    const std::string chosenSetFile = ComboBox1->Text();
    ComboBox1->ClearItems();
    m_setFileChoices.reset();
    Action6Execute();
    ComboBox1->SetText(chosenSetFile);
    if (!left.empty() && left != target) {
        RememberFolder(left);
    }
    RememberFolder(target);
    ShowRecentFolders();
    ShowStatus(FormatMessage("作業フォルダ: %s", target));
}

void TForm1::FolderOpenExecute()
{
    if (WorkRunning()) {
        return;
    }
    std::error_code error;
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("フォルダを開く"), ToQString(std::filesystem::current_path(error).string()));
    if (chosen.isEmpty()) {
        return;
    }
    ChangeWorkingFolder(ToUtf8(chosen));
}

void TForm1::ConnectWorkingFolder()
{
    FolderOpenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    FolderOpenAction->setShortcutContext(Qt::WindowShortcut);
    addAction(FolderOpenAction);
    QObject::connect(FolderOpenAction, &QAction::triggered, this, [this]() { RunEvent([this]() { FolderOpenExecute(); }); });

    const QSettings state(ToQString(WindowSettingsFile()), QSettings::IniFormat);
    ShowExportsAction->setChecked(state.value(QString::fromLatin1(kShowExportsKey), false).toBool());
    // The export names its picture NAME_P.Jpg: only a folder with such a name is listed whole.
    FileListBox1->Sift = [this](const std::string& folder, std::vector<std::string> names) {
        if (ShowExportsAction->isChecked() ||
            std::none_of(names.begin(), names.end(), [](const std::string& name) { return EndsWith(name, "_P.Jpg"); })) {
            return names;
        }
        return WithoutOwnExports(names, ListFilesByMask(folder, "*"));
    };
    AllPicturesAction->setChecked(state.value(QString::fromLatin1(kAllPicturesKey), false).toBool());
    if (AllPicturesAction->isChecked()) {
        ShowAllPictures(true);
    } else {
        FileListBox1->Reread();
    }
    QObject::connect(ShowExportsAction, &QAction::toggled, this, [this](bool shown) {
        QSettings state(ToQString(WindowSettingsFile()), QSettings::IniFormat);
        state.setValue(QString::fromLatin1(kShowExportsKey), shown);
        FileListBox1->Reread();
    });
    QObject::connect(AllPicturesAction, &QAction::toggled, this, [this](bool all) {
        RunEvent([this, all]() {
            QSettings state(ToQString(WindowSettingsFile()), QSettings::IniFormat);
            state.setValue(QString::fromLatin1(kAllPicturesKey), all);
            ShowAllPictures(all);
        });
    });
    ShowRecentFolders();
}

void TForm1::ShowAllPictures(bool all)
{
    // The list's mask is also what the name box holds while no picture is chosen (the rest of
    // the window knows "none chosen" by it): the list carries the name box over to the new one.
    FileListBox1->ChangeMask(all ? kAllPicturesMask : kPictureMask);
}
