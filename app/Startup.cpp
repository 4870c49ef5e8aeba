// The application shell: the start-up sequence, the settings file and the settings page.

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "picture/PixelLimit.h"
#include "document/SettingsFile.h"
#include "platform/Files.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"
#include "platform/ShiftJis.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QCheckBox>
#include <QStackedWidget>
#include <QTabBar>

#include <cstdio>

namespace {

SettingsValues CurrentSettings(const TForm1& form)
{
    return {form.SetFileName,     form.RadioGroup1->ItemIndex(), form.RadioGroup2->ItemIndex(),
            form.AccessCodeLine,  form.RadioGroup3->ItemIndex(), form.AutoOrientLine,
            form.MaxPixelsLine,   form.RadioGroup4->ItemIndex(), form.BoldArtBox->isChecked()};
}

// Prepares the measuring cell in the Japanese font. Without that font the error box's own
// Japanese text may show as empty squares, so a font that cannot be found or read is also
// reported on standard error, and both places add an English line that any font shows.
int PrepareMeasuringCell(MeasuringCell& cell)
{
    try {
        return cell.Prepare();
    } catch (const EPlatformError& error) {
        const std::string family = SubstituteFontFamily(kMsGothic);
        const std::string english =
            FindFontFile(family).empty()
                ? "The Japanese font " + family + " was not found: install the package fonts-ipafont-gothic."
                : "The Japanese font " + family + " could not be read: reinstall the package fonts-ipafont-gothic.";
        std::fprintf(stderr, "tessarune: %s\ntessarune: %s\n", error.what(), english.c_str());
        std::fflush(stderr);
        throw EPlatformError(std::string(error.what()) + "\n" + english);
    }
}

}  // namespace

// What the settings page shows: what 設定の更新 would write.
SettingsValues TForm1::SettingsShown() const
{
    SettingsValues shown = CurrentSettings(*this);
    shown.setFileName = ComboBox1->Text();
    return shown;
}

void TForm1::ConnectHandlers()
{
    TabSet1->OnChange = [this]() { TabSet1Click(); };
    // The table-building page has no tab of its own: a click on the tab still selected while it
    // is shown goes back to that tab's page (the other tabs change the page as ever).
    QObject::connect(TabSet1->Widget(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == TabSet1->TabIndex() && Notebook1->currentIndex() != index) {
            RunEvent([this]() { TabSet1Click(); });
        }
    });
    OnClick(Button5, [this]() { Button5Click(); });
    OnClick(Button7, [this]() { Button7Click(); });
    ConnectMainPage();
    ConnectDocumentPage();
    ConnectTableEditorPage();
    ConnectTableBuildingPage();
    ConnectFileCommands();
    ConnectWorkingFolder();
    ConnectHelp();
}

// The settings file and the set file pass through their own line buffers, never through the
// document of the text area, so starting up and applying the settings keep the user's art.
// The settings file's place is the one chosen when the window was made; a set file not in the
// current folder is found in the user's or the installed data folder.
void TForm1::FormCreate()
{
    // Whatever the settings page shows once the settings file has been read (or read as far as
    // it could be) is what counts as applied; only a later choice is asked about at close.
    struct AppliedAtEnd {
        TForm1& form;
        ~AppliedAtEnd() { form.m_appliedSettings = form.SettingsShown(); }
    } appliedAtEnd {*this};
    SetFileName = "MSG.dll";
    IniFileName = m_settingsPlace.path;
    Action6Execute();
    Panel11->SetCaption(IniFileName);
    PrepareSettingsPlace(m_settingsPlace);
    Document settings;
    if (NameExists(IniFileName)) {
        settings.LoadFromFile(IniFileName);
    } else {
        Action5Execute();
        settings = SettingsFileLines(CurrentSettings(*this));
    }
    SetFileName = settings.Line(kSettingsSetFileLine);
    ComboBox1->SetText(SetFileName);
    AccessCodeLine = settings.Line(kSettingsAccessCodeLine);
    RadioGroup3->SetItemIndex(SettingsPickingChoice(settings));
    RadioGroup4->SetItemIndex(SettingsContrastChoice(settings));
    BoldArtBox->setChecked(SettingsBoldArt(settings));
    Memo1->SetBold(BoldArtBox->isChecked());
    // ---- Pictures (read before the choice lines, whose conversion may raise)
    AutoOrientLine = settings.Line(kSettingsAutoOrientLine);
    MaxPixelsLine = settings.Line(kSettingsMaxPixelsLine);
    AutoOrient = SettingsAutoOrient(settings);
    SetPixelLimit(SettingsPixelLimit(settings));
    RadioGroup1->SetItemIndex(SettingsChoice(settings, kSettingsSavingLine));
    RadioGroup2->SetItemIndex(SettingsChoice(settings, kSettingsAdjustingLine));
    Panel1->SetCaption("");
    Panel15->SetCaption("");
    Panel8->SetCaption("");
    Panel6->SetCaption("");
    Panel14->SetCaption("");
    Panel13->SetCaption(kVersionLine);
    SetFilePath = FindSetFile(SetFileName, Folders);
    // A set file that fails to load leaves the table as it was, which then counts as saved.
    m_savedTable = Table;
    LoadSetFile(Table, SetFilePath);
    m_savedTable = Table;
    Random.SeedFromClock();
    GlyphCellSize = PrepareMeasuringCell(Cell);
    Image4->SetSize(GlyphCellSize + 1, GlyphCellSize + 1);
    Image4->SetPicture(Cell.Image(), false);
    TabSet1->SetTabIndex(0);
    Notebook1->setCurrentIndex(0);
    Edit4->SetText(Utf8ToSjis("漢字を入力する場所"));
}

FinePicker* TForm1::PickingRule()
{
    FinePickerCache& cache = ArtBold() ? BoldFineCache : FineCache;
    return cache.PickerFor(RadioGroup3->ItemIndex() == 1 ? CharacterPicking::Fine : CharacterPicking::Standard, Table);
}

bool TForm1::ArtBold() const
{
    return BoldArtBox->isChecked();
}

Contrast TForm1::ToneReach() const
{
    return RadioGroup4->ItemIndex() == 1 ? Contrast::Full : Contrast::Table;
}

void TForm1::Action5Execute()
{
    SettingsFileLines(CurrentSettings(*this)).SaveToFile(IniFileName);
    m_appliedSettings = CurrentSettings(*this);
}

// The current folder's "*.dll" files first, then those of the user's and the installed data
// folders that are not offered yet.
void TForm1::Action6Execute()
{
    if (!m_setFileChoices) {
        m_setFileChoices = SetFileChoices(FileListBox3->Items(), Folders);
    }
    for (const auto& name : *m_setFileChoices) {
        ComboBox1->AddItem(name);
    }
}

void TForm1::OfferSetFile(const std::string& name)
{
    if (!m_setFileChoices) {
        m_setFileChoices = SetFileChoices(FileListBox3->Items(), Folders);
    }
    for (const auto& offered : *m_setFileChoices) {
        if (offered == name) {
            return;
        }
    }
    m_setFileChoices->push_back(name);
    // The box's text (the set file chosen) stays as the user left it.
    ComboBox1->AddItem(name);
}

// The settings file names the chosen set file; when it cannot be written the set file in use
// stays the one named before, as the file on disk still says.
void TForm1::WriteChosenSettings()
{
    const std::string previous = SetFileName;
    SetFileName = ComboBox1->Text();
    try {
        Action5Execute();
    } catch (...) {
        SetFileName = previous;
        throw;
    }
    ShowWritten(IniFileName);
}

void TForm1::Button7Click()
{
    if (!AskBeforeReloadingTable()) {
        return;
    }
    ApplyChosenSettings();
}

void TForm1::ApplyChosenSettings()
{
    WriteChosenSettings();
    Dialogs().Information("設定を有効にしました。");
    ComboBox1->ClearItems();
    FormCreate();
    ShowDocumentState();  // the start-up sequence empties the size panel
}

bool TForm1::AskBeforeReloadingTable()
{
    if (Table == m_savedTable) {
        return true;
    }
    switch (Dialogs().AskSave("漢字セットが変更されています。保存しますか？")) {
    case SaveAnswer::No: return true;
    case SaveAnswer::Cancel: return false;
    case SaveAnswer::Yes: return SaveTableFile();
    }
    return false;
}

void TForm1::TabSet1Click()
{
    Notebook1->setCurrentIndex(TabSet1->TabIndex());
}

void TForm1::Button5Click()
{
    close();
}

// Work that no save has written (a conversion, a trim, typing), settings chosen and not
// applied, and table edits not saved are not dropped unasked, in that order. "はい" saves the
// document as the context menu's 保存 does, applies the settings as 設定の更新 writes them,
// and saves the table as the table page's 保存 does; when that wrote nothing (no name to save
// under, a replace declined) or failed, the window stays open.
bool TForm1::FormCloseQuery()
{
    if (History.Unsaved(Memo1->ConstLines())) {
        switch (Dialogs().AskSave("文書は変更されています。保存しますか？")) {
        case SaveAnswer::No: break;
        case SaveAnswer::Cancel: return false;
        case SaveAnswer::Yes:
            Save1Click();
            if (History.Unsaved(Memo1->ConstLines())) {
                return false;
            }
            break;
        }
    }
    if (!(SettingsShown() == m_appliedSettings)) {
        switch (Dialogs().AskSave("設定が変更されています。保存しますか？")) {
        case SaveAnswer::No: break;
        case SaveAnswer::Cancel: return false;
        case SaveAnswer::Yes: WriteChosenSettings(); break;
        }
    }
    if (!(Table == m_savedTable)) {
        switch (Dialogs().AskSave("漢字セットが変更されています。保存しますか？")) {
        case SaveAnswer::No: break;
        case SaveAnswer::Cancel: return false;
        case SaveAnswer::Yes:
            if (!SaveTableFile()) {
                return false;
            }
            break;
        }
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    RunEvent([this, &mayClose]() { mayClose = FormCloseQuery(); });
    if (mayClose) {
        SaveWindowPlace();
        event->accept();
    } else {
        event->ignore();
    }
}
