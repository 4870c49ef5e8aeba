#pragma once

// The main window: every command of the program is an event handler of TForm1. Each page's
// handlers are defined in a file of its own under app/pages/ (the document page's in
// app/pages/DocumentPage.cpp and ArtPage.cpp, ...); this header declares them all, with the
// controls and the process-wide state.

#include "app/Controls.h"
#include "app/Memo.h"
#include "convert/Contrast.h"
#include "picture/FileStamp.h"
#include "picture/SourcePicture.h"
#include "document/DocumentHistory.h"
#include "document/SettingsFile.h"
#include "glyph/FinePickerCache.h"
#include "glyph/MeasuringCell.h"
#include "platform/ProgramFolders.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <QWidget>

class QCheckBox;

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScrollArea;
class QStackedWidget;
class QProgressBar;
class QPushButton;
class QMenu;
class QAction;
class QLabel;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QToolButton;
class QSpinBox;
class ArtPreview;

class TForm1 : public QWidget {
public:
    // executablePath: the program file whose name, with ".ini", names the settings file when
    // its folder is writable (the running executable when empty); the settings file's place
    // is chosen here, once for the run. The start-up sequence runs here; an error in it is
    // shown in the error box and the rest of the sequence is skipped.
    explicit TForm1(const std::string& executablePath = {});
    ~TForm1() override;

    // ---- Process-wide state
    CharacterTable Table;            // KanjiTable, KanjiLevels, MaxRow
    std::string SetFileName;         // set file in use, as named in the settings
    // The file SetFileName was loaded from: in the current folder, or found in the user's or
    // the installed data folder.
    std::string SetFilePath;
    std::string IniFileName;         // settings file of this run
    ProgramFolders Folders;          // the program file and the user's folders
    int GlyphCellSize = 0;           // pixels; 0 until the measuring cell is prepared
    RandomGenerator Random;
    // The settings file's line 4 as read: the access code of the table-building page; an
    // empty line means the built-in "Quintbel".
    std::string AccessCodeLine;
    std::string AccessCode() const;
    // The settings file's picture lines as read (document/SettingsFile.h): whether pictures
    // are turned upright by their orientation, and the pixel limit, which FormCreate sets
    // for the process (picture/PixelLimit.h).
    std::string AutoOrientLine;
    std::string MaxPixelsLine;
    bool AutoOrient = true;  // from AutoOrientLine
    // The characters of the table measured for the fine picking rule, once per table.
    FinePickerCache FineCache;
    FinePickerCache BoldFineCache {FinePickerCache::DefaultInkFolder(), {}, true};  // for the bold weight
    // The conversion's picking rule: the fine picker when RadioGroup3 selects "精密", else
    // nullptr (the standard rule).
    FinePicker* PickingRule();
    // How far the art's tones reach: Contrast::Full when RadioGroup4 selects "最大".
    Contrast ToneReach() const;
    // The art drawn, exported, printed and finely picked in the bold weight: BoldArtBox.
    bool ArtBold() const;

    // ---- Application shell
    void FormCreate();  // the start-up: the settings file and the set file read, the pages set up
    void TabSet1Click();  // a tab chosen: shows its page
    void Button5Click();  // 終了(&X) on page 0: closes the window
    void Action5Execute();  // writes the settings page's choices to the settings file
    void Action6Execute();  // fills the set-file box (ComboBox1) with the set files offered
    void Button7Click();  // 設定の更新 on the settings page
    // Offers a set file saved in this run on the settings page, once.
    void OfferSetFile(const std::string& name);
    // Before the table is loaded again (設定の更新, a set file opened): table edits not saved
    // are asked about ("漢字セットが変更されています。保存しますか？"); はい saves them as the
    // table page's 保存 does. False when the user cancelled or the save wrote nothing.
    bool AskBeforeReloadingTable();
    // 設定の更新 once asked: writes the settings page's choices and loads them again.
    void ApplyChosenSettings();

    // ---- Page 0: picture and conversion (app/pages/ConvertPage.cpp)
    SourcePicture Picture;  // the picture shown in Image1, which the conversion reads
    FileStamp PictureStamp;  // of the file Picture was decoded from, taken before decoding
    // Decodes the picture off the window's thread and shows it; false when the user cancelled
    // (nothing changed then). Raises the loader's messages.
    bool LoadSourceImage(const std::string& fileName);
    // Shows a decoded picture as the one the conversion reads, with the stamp of its file.
    void AdoptPicture(SourcePicture&& picture, const FileStamp& stamp);
    void Edit2Change();  // the picture name box: a name of an existing picture loads it
    void UpdateBlockRange(int upperDivisor, int lowerDivisor);  // the block box's range for the picture shown
    void SetBlockRange(int minimum, int value, int maximum, int order);  // sets the block box's range and value
    void Action1Execute();  // the grid panel (Panel6): the art's columns x rows at this block
    void SpinEdit2Change();  // the block box changed: grid panel and preview follow
    void Button2Click();  // 変換(&W): converts the picture shown into the document
    // 変換's last step: the art converted from the picture file `pictureName` becomes the
    // document, the one before it kept for the way back; the fingerprint is the art's as
    // converted.
    void ShowConvertedArt(Document&& art, std::uint64_t fingerprint, const std::string& pictureName);
    // The picture view: fitted into its area (never enlarged) until zoomed; step +1 zooms in,
    // -1 out, 0 shows the picture 1:1; FitPicture fits it again.
    void ZoomPicture(int step);
    void FitPicture();
    void ShowPictureScale();
    bool PictureFitted = true;
    // The art the picture would give, beside it (app/ArtPreview.h): redrawn after every change
    // of what 変換 would use, while the page is shown and the preview is part of the view.
    void RefreshPreview();
    // What the picture area shows: the picture, the art, or the two side by side.
    enum class PictureView { Picture, Art, Both };
    void SetPictureView(PictureView view);
    PictureView ShownPictureView() const { return m_pictureView; }
    ArtPreview* Preview = nullptr;
    QScrollArea* PreviewBox = nullptr;
    QToolButton* ViewPictureButton = nullptr;  // 画像
    QToolButton* ViewArtButton = nullptr;      // 文字絵
    QToolButton* ViewBothButton = nullptr;     // 並べて
    QToolButton* MagnifierButton = nullptr;    // 拡大鏡
    // The art's width in characters beside the block box: choosing a width chooses the
    // smallest block whose art is no wider; both follow the grid panel.
    StepSpinBox* WidthBox = nullptr;
    void WidthBoxChange(int columns);
    // The width box's arrows: +1 the next wider art the block range allows, -1 the next
    // narrower; at either end nothing changes.
    void WidthBoxStep(int steps);
    void ShowArtWidth();
    // The zoom keys act on the page shown: the picture on page 0, the text area on page 1.
    void ZoomShownPage(int step);
    void FitShownPage();

    // ---- Page 1: the document (app/pages/DocumentPage.cpp; the trims, the export
    // and printing in app/pages/ArtPage.cpp)
    void Edit5Change();  // the document name box: a name of an existing art file opens it
    void Button13Click();  // 更新(&R): reads the document list again
    void Button9Click();  // 戻る(&B): back to page 0
    void Button14Click();  // the font-size button ("12"): steps 12, 1, 3, 6 points
    void Save1Click();  // 保存(&S) in the text area's menu (Ctrl+S): saves the art as text
    void A1Click();  // 新規保存(&A) in the text area's menu: saves under a new numbered name
    void RemoveBlankLines();  // drops the text area's empty lines (no control calls it)
    void F1Click();  // 前残す(&F) in the text area's menu: keeps the front of each line
    void R1Click();  // 後残す(&R) in the text area's menu: keeps the back of each line
    void Button10Click();  // 保存(&S) under the list: exports the art as NAME_P.Jpg
    void Button11Click();  // 印刷(&P) under the list: prints the art
    // The text area's zoom: step +1 a size larger, -1 a size smaller, 0 back to the font
    // button's size; the button keeps its size. FitTextClick ("全体") picks the largest size
    // at which the whole art is seen without scrolling.
    void ZoomText(int step);
    void FitTextClick();
    // The text area shows a size chosen by the zoom or 全体, not the font button's: the button
    // then goes on from its own size (without a zoom it goes on from the text area's size, and
    // does nothing at a size it does not offer).
    bool TextZoomed = false;
    QPushButton* FitTextButton = nullptr;  // 全体
    // The way back and forward: the documents before the last trims, conversions, openings
    // and typing, the ones an undo went back over, and where the document shown came from.
    DocumentHistory History;
    void U1Click();  // 元に戻す(&U) (Ctrl+Z): back one document
    void Y1Click();  // やり直し(&Y) (Ctrl+Y): forward one document
    // Closing with a document that no save has written asks whether to save it first, then
    // with settings not applied and with table edits not saved; false keeps the window open.
    bool FormCloseQuery();
    // Before the document shown is replaced (an opening; with handWorkOnly, a conversion, which
    // asks only for work done by hand): when it would be lost, asks whether to save it first.
    // False when the user cancelled or the save wrote nothing; the document then stays.
    bool AskBeforeReplacingDocument(bool handWorkOnly);
    // Saves the document as 保存 does with this name box's text: to that file, or beside the
    // picture chosen; false when there was no name or nothing was written.
    bool SaveShownDocument(const std::string& nameBox);
    // Writes the document to the file, asking first when it would replace a file that the
    // document does not come from; false when that was declined or the save was cancelled.
    // `named`: the user named the file in a dialog that asked already.
    bool SaveDocumentAs(const std::string& fileName, bool named = false);
    // Shows the names of the document shown: the name panel, the size panel, the name box
    // and the list's choice (after an undo or redo, or a question answered キャンセル).
    void ShowDocumentOrigin();
    // Whether the document page shows art: a document with lines, or one that came from a
    // picture or a file. While it shows none, the name and size panels name the picture
    // chosen and the grid it would give, as they always have.
    bool ShowsArt() const;
    // The name of what the art shown was made from, when the name box names no file: the
    // picture it was converted from or the file it was opened from (through every trim, typing,
    // undo and redo), never a picture chosen since; for art typed by hand, the picture chosen.
    std::string ShownArtSource() const;
    // Where 保存 writes the art shown when the name box names no file: beside the picture it
    // was converted from (NAME.txt), to the file it was opened from, or, for art typed by
    // hand, beside the picture chosen; empty when there is no such name.
    std::string ShownSaveName() const;
    // The size panel (the art's size, or while no art is shown the grid the picture would
    // give) and the window title ("NAME[*] - Tessarune", * while the art is unsaved) after
    // any change of the document shown; ShowDocumentStateSoon once the running event ends.
    void ShowDocumentState();
    void ShowDocumentStateSoon();
    // The status line says this; where the line is too short, `shorter`, then either
    // shortened with "…" (the whole text in its tooltip), again whenever the line is resized.
    void ShowStatus(const std::string& text, const std::string& shorter = {});
    // True when writing the file replaces nothing or the user agreed ("ファイル %s は既に
    // あります。上書きしますか？"); `own` files (the one the work came from) are replaced unasked.
    bool ConfirmReplace(const std::string& fileName, bool own);
    // The status line says where a file was written, and the lists show it.
    void ReportWritten(const std::string& fileName);

    // ---- Page 2: the table editor (app/pages/TableEditorPage.cpp)
    MeasuringCell Cell;  // the bitmap shown in Image4
    int LastMouseX = 0;  // pixels from the left edge of Image2
    int GlyphDensity(const std::string& text);  // the density (%) of a character, drawn in Image4
    int QuadrantDensity(int x0, int y0, int size);  // the ink of a square of Image4's cell
    int GlyphDirection(const std::string& text);  // the direction class 0..8 of a character
    void Edit4Change();  // the text to measure (top box) changed: measures its first character
    void SpinEdit1Change();  // "個めの漢字" box: which character of the text is measured
    void Edit1Change();  // the character measured changed: measures it (Button1Click)
    void Button1Click();  // measures Edit1's character into the density and direction panels
    void Image2MouseMove(int x);  // the pointer over the direction key picture
    void Image2Click();  // a click on the direction key: the class chosen by hand
    void Button6Click();  // 追加(&A): adds the character measured to the table
    void Button8Click();  // 保存(&S): saves the table (or, with the access code, opens page 4)
    // The table editor's save of the set file in use; false when nothing was written.
    bool SaveTableFile();
    void Button15Click();  // 貼付(&P): pastes the clipboard into the text to measure

    // ---- Page 4: table building (app/pages/TableBuildingPage.cpp)
    void Button16Click();  // 現在のファイルのクリア: empties the table
    void Button17Click();  // 分類: measures every character pasted into Edit6
    void Button18Click();  // 保存: writes the table to the set file named in Edit7
    void Button3Click();  // 英数記号: does nothing, as documented
    void Button4Click();  // 片仮名: does nothing, as documented

    // ---- Files of any folder (app/FileCommands.cpp): 開く..., dropped files, 名前を付けて保存...
    // Opens a picture, an art text file or a set file as its page would: a picture as a choice
    // in the picture list, an art file as an opening (asking before replacing unsaved work), a
    // set file as choosing and applying it on the settings page.
    void OpenFileNamed(const std::string& path);
    void FileOpenExecute();  // 開く... (Ctrl+O)
    void FileSaveAsExecute();  // 名前を付けて保存... (Ctrl+Shift+S)
    QToolButton* FileButton = nullptr;  // "ファイル": the menu of the commands below
    QAction* OpenAction = nullptr;      // 開く... (Ctrl+O)
    QAction* SaveAsAction = nullptr;    // 名前を付けて保存... (Ctrl+Shift+S)
    QAction* SaveAction = nullptr;      // Ctrl+S: the text area's 保存
    QAction* PrintAction = nullptr;     // 印刷...: the document page's 印刷(&P)
    QAction* TableBuildingAction = nullptr;  // 漢字セットを作る...: the table-building page
    QAction* QuitAction = nullptr;      // 終了 (Ctrl+Q): closes the window as 終了(&X) does
    // Shows the table-building page, as the access code on the table editor page does.
    void ShowTableBuildingPage();

    // ---- Export and print options (app/pages/ArtPage.cpp): 書き出し... (or Shift with
    // 保存(&S)) asks for size, format and caption, then the file; 印刷プレビュー... shows the page.
    void ExportWithOptions();  // 書き出し...: size, format and caption, then the file
    void PrintPreview();  // 印刷プレビュー...
    QAction* ExportAction = nullptr;        // 書き出し... in the ファイル menu
    QAction* PrintPreviewAction = nullptr;  // 印刷プレビュー... in the ファイル menu
    // ---- The working folder (app/WorkingFolder.cpp): フォルダを開く..., 最近使ったフォルダ
    // Makes the folder the working folder, the process's current folder that every relative
    // name means (the file lists, the art saved beside its picture, the export NAME_P.Jpg, set
    // files), and lists it in every file list. Names of files of the folder left that the
    // window still holds (the picture shown, the document's names, the set file in use) become
    // full paths, so they still mean the same files. A folder that cannot be entered raises
    // "フォルダ %s を開けません" and changes nothing.
    void ChangeWorkingFolder(const std::string& folder);
    void FolderOpenExecute();  // フォルダを開く... (Ctrl+Shift+O)
    // The folders chosen last, newest first (at most kRecentFolderCount), as kept in the
    // window's own settings file.
    std::vector<std::string> RecentFolders() const;
    QAction* FolderOpenAction = nullptr;   // フォルダを開く... (Ctrl+Shift+O)
    QMenu* RecentFoldersMenu = nullptr;    // 最近使ったフォルダ
    QAction* ShowExportsAction = nullptr;  // 書き出した画像も一覧に表示 (off: NAME_P.Jpg left out)
    // すべての画像を表示: the picture list lists every kind the program reads (kAllPicturesMask),
    // off: the documented mask kPictureMask. The name box holds the list's mask, whichever it
    // is, when no picture is chosen.
    QAction* AllPicturesAction = nullptr;
    void ShowAllPictures(bool all);
    // The window's own settings (size, place and page, recent folders, showing exports): a file
    // beside the settings file, so the settings file keeps its bytes.
    std::string WindowSettingsFile() const;

    // ---- Help (app/Help.cpp): tooltips, the help window (F1), the version information
    void HelpExecute();  // ヘルプ (F1): the help window
    void AboutExecute();  // バージョン情報: version, libraries and fonts
    QToolButton* HelpButton = nullptr;  // "ヘルプ": the menu of the two below
    QAction* HelpAction = nullptr;  // ヘルプ (F1)
    QAction* AboutAction = nullptr;  // バージョン情報

    // ---- Page book and tab strip, with the status line beside the tabs
    QStackedWidget* Notebook1 = nullptr;  // the pages, one shown at a time
    std::unique_ptr<TTabSet> TabSet1;  // the tabs at the bottom: Ascii変換, 文字データ, 漢字分類, 設定
    QLabel* StatusLine = nullptr;  // the status line beside the tabs
    // Says on the status line that a file was written ("%s に保存しました" with its full path;
    // where the line is too short, with the file's name alone, the whole text in its tooltip).
    void ShowWritten(const std::string& fileName);
    // The status line's whole text (the line itself may show it shortened).
    const std::string& StatusText() const { return m_statusText; }

    // ---- Page 0 "Main": picture list and conversion
    std::unique_ptr<TPanel> Panel1;  // the left column: picture list over the controls below
    std::unique_ptr<TEdit> Edit2;  // the picture's name (the list's mask until one is chosen)
    std::unique_ptr<TFileListBox> FileListBox1;  // the picture list of the working folder
    std::unique_ptr<TPanel> Panel16;  // the controls under the picture list
    std::unique_ptr<TSpinEdit> SpinEdit2;  // the block size in pixels
    std::unique_ptr<TPanel> Panel6;  // the grid the block gives: "COLUMNSxROWS"
    QPushButton* Button2 = nullptr;  // 変換(&W)
    QPushButton* Button5 = nullptr;  // 終了(&X)
    QScrollArea* ScrollBox1 = nullptr;  // the picture area, scrolled when zoomed
    std::unique_ptr<TImage> Image1;  // the picture shown

    // ---- Page 1 "MojiData": the document
    std::unique_ptr<TPanel> Panel8;  // the left column: document list over the controls below
    std::unique_ptr<TEdit> Edit5;  // the art file's name (the list's mask until one is chosen)
    std::unique_ptr<TFileListBox> FileListBox2;  // the art file list (*.txt) of the working folder
    std::unique_ptr<TPanel> Panel15;  // the controls under the document list
    QProgressBar* ProgressBar1 = nullptr;  // progress of a trim, export or print
    std::unique_ptr<TPanel> Panel17;  // the name of the art (or picture) shown
    std::unique_ptr<TPanel> Panel14;  // the art's size: "COLUMNSxROWS"
    QLabel* Label6 = nullptr;  // "Font", before the font-size button
    QPushButton* Button14 = nullptr;  // the font size in points ("12", 1, 3, 6)
    QPushButton* Button13 = nullptr;  // 更新(&R)
    QPushButton* Button9 = nullptr;  // 戻る(&B)
    QPushButton* Button10 = nullptr;  // 保存(&S): the JPEG export
    QPushButton* Button11 = nullptr;  // 印刷(&P)
    std::unique_ptr<TMemo> Memo1;  // the text area: the art, typed into
    QMenu* PopupMenu1 = nullptr;  // the text area's right-click menu
    QAction* F1 = nullptr;  // 前残す(&F)
    QAction* R1 = nullptr;  // 後残す(&R)
    QAction* Save1 = nullptr;  // 保存(&S) (Ctrl+S)
    QAction* A1 = nullptr;  // 新規保存(&A)
    QAction* U1 = nullptr;  // 元に戻す(&U) (Ctrl+Z)
    QAction* Y1 = nullptr;  // やり直し(&Y): redo

    // ---- Page 2 "Kanji_set": the table editor
    std::unique_ptr<TPanel> Panel3;  // the top band: density, direction and the row's characters
    QLabel* Label1 = nullptr;  // "濃度"
    std::unique_ptr<TPanel> Panel2;  // the density measured (%)
    QLabel* Label2 = nullptr;  // "偏り"
    std::unique_ptr<TPanel> Panel4;  // the direction class measured, 0..8
    std::unique_ptr<TEdit> Edit3;  // the characters of the table's cell at that density and class
    std::unique_ptr<TEdit> Edit4;  // the text to measure (also where the access code is typed)
    std::unique_ptr<TImage> Image2;  // the direction key: a click picks the class
    std::unique_ptr<TEdit> Edit1;  // the character measured (read only)
    std::unique_ptr<TSpinEdit> SpinEdit1;  // which character of the text ("個めの漢字")
    QLabel* Label3 = nullptr;  // "個めの漢字"
    QPushButton* Button15 = nullptr;  // 貼付(&P)
    QPushButton* Button6 = nullptr;  // 追加(&A)
    QPushButton* Button8 = nullptr;  // 保存(&S)
    std::unique_ptr<TImage> Image4;  // the measuring cell, the character drawn
    QPushButton* Button1 = nullptr;  // hidden: measures the character (Button1Click)
    std::unique_ptr<TPanel> Panel5;  // hidden, as the page always had it

    // ---- Page 3 "ini": settings
    std::unique_ptr<TPanel> Panel12;  // the title "プログラムの設定"
    QLabel* Label5 = nullptr;  // "使用する漢字セット"
    std::unique_ptr<TComboBox> ComboBox1;  // the set file to use (*.dll)
    std::unique_ptr<TRadioGroup> RadioGroup1;  // 文字データの保存: 0 保存しない, 1 保存する
    std::unique_ptr<TRadioGroup> RadioGroup2;  // 文字数の調整: 0 自動調整, 1 しない
    std::unique_ptr<TRadioGroup> RadioGroup3;  // 文字の選び方: 0 標準, 1 精密
    std::unique_ptr<TRadioGroup> RadioGroup4;  // 濃淡の幅: 0 表のまま, 1 最大 (Contrast)
    QCheckBox* BoldArtBox = nullptr;           // 太字で描く: the art drawn and picked in the bold weight
    QPushButton* Button7 = nullptr;  // 設定の更新
    std::unique_ptr<TPanel> Panel13;  // the version line "2010/01/10★Velkoria"
    std::unique_ptr<TPanel> Panel11;  // the settings file's name
    std::unique_ptr<TFileListBox> FileListBox3;  // hidden: the folder's *.dll files, for ComboBox1

    // ---- Page 4 "else": table building
    std::unique_ptr<TPanel> Panel9;  // the title "新たな「漢字の濃淡ファイル」作成"
    QLabel* Label4 = nullptr;  // "FileName"
    std::unique_ptr<TEdit> Edit7;  // the name of the set file to build
    QPushButton* Button16 = nullptr;  // 現在のファイルのクリア
    std::unique_ptr<TEdit> Edit6;  // the characters to classify, pasted
    QPushButton* Button17 = nullptr;  // 分類
    QPushButton* Button18 = nullptr;  // 保存
    // 濃い記号も加える: 分類 also files the symbols denser than the densest character, and 保存
    // writes every row up to the densest (a dark table, TableBuilder.h).
    QCheckBox* DarkTableBox = nullptr;
    QCheckBox* BoldTableBox = nullptr;  // 太字で測る: classify in the bold weight
    std::unique_ptr<TPanel> Panel10;  // the title "「半角ファイル」作成"
    QPushButton* Button3 = nullptr;  // 英数記号 (does nothing)
    QPushButton* Button4 = nullptr;  // 片仮名 (does nothing)

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateMainPage(QWidget* page);
    void CreateDocumentPage(QWidget* page);
    void CreateTableEditorPage(QWidget* page);
    void CreateSettingsPage(QWidget* page);
    void CreateTableBuildingPage(QWidget* page);
    void ConnectHandlers();
    // Each page connects its own controls to its handlers, beside the page's code.
    void ConnectMainPage();
    void ConnectDocumentPage();
    void ConnectTableEditorPage();
    void ConnectTableBuildingPage();
    void ConnectFileCommands();
    void ConnectHelp();
    void ConnectWorkingFolder();
    void ShowRecentFolders();
    void RememberFolder(const std::string& folder);
    // The window's size, place and page as last closed; the page only after a start-up that
    // went to page 0.
    void RestoreWindowPlace();
    void SaveWindowPlace();
    // Controls of the table editor and settings pages that would fall off a page narrower than
    // the window's first width move in to stay whole.
    void KeepNarrowPagesWhole();
    void AddToolTips();
    std::string m_statusText;
    bool m_documentStatePending = false;
    // The size panel shows the grid of the picture chosen, not the (empty) document's.
    bool m_sizePanelShowsPicture = false;
    // The exports this run wrote (absolute names), each with the name of the art it was
    // written for: another art's export, or a file this run did not write, is replaced only
    // when the user agrees.
    std::map<std::string, std::string> m_exportsWritten;
    // The art is exported to the file: true when it replaces nothing, or an export of the
    // same art from this run, or the user agreed.
    bool ConfirmExportReplace(const std::string& fileName);
    void MarkExported(const std::string& fileName);
    // "すべて上書き" was answered when a conversion's art was saved beside its picture: from
    // then on this run replaces such files unasked.
    bool m_replaceBesideAll = false;
    PictureView m_pictureView = PictureView::Both;
    // The preview's own fine picker, copied from FineCache for the table it was made for.
    std::shared_ptr<FinePicker> m_previewFine;
    CharacterTable m_previewFineTable;
    bool m_previewFineBold = false;
    std::string m_executablePath;
    SettingsPlace m_settingsPlace;
    // The set files offered on the settings page, read once per run as the list is.
    std::optional<std::vector<std::string>> m_setFileChoices;
    // The settings as last read or applied, and the table as last loaded or saved, for the
    // questions at close.
    SettingsValues m_appliedSettings;
    CharacterTable m_savedTable;
    // Set files this run wrote, which the table pages' saves replace without asking.
    std::vector<std::string> m_tableFilesWritten;
    SettingsValues SettingsShown() const;
    // Writes the settings page's choices to the settings file, as 設定の更新 does.
    void WriteChosenSettings();
    bool TableFileIsOwn(const std::string& fileName) const;
    void MarkTableSaved(const std::string& fileName);
};

// Connects a button's click to a handler run as its own event.
void OnClick(QPushButton* button, std::function<void()> handler);

// The name panel's caption until a picture is chosen or art opened or converted.
inline constexpr const char* kInitialNamePanel = "Panel17";
inline constexpr const char* kVersionLine = "2010/01/10★Velkoria";
inline constexpr const char* kDefaultAccessCode = "Quintbel";
inline constexpr const char* kPictureMask = "*.bmp;*.jpg;*.jpeg";
// Every kind of picture the program reads (picture/SourceImageLoader.h), for すべての画像を表示.
inline constexpr const char* kAllPicturesMask =
    "*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm";
inline constexpr const char* kDocumentMask = "*.txt";
inline constexpr int kRecentFolderCount = 8;
// The smallest window, in pixels, at which every control of every page is inside it.
inline constexpr int kMinimumWindowWidth = 480;
inline constexpr int kMinimumWindowHeight = 360;
