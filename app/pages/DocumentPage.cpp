// The document page: opening art text files, the two save commands, the font button, the
// way back to the picture page and the undo of the text area.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/TextView.h"
#include "app/Unit1.h"
#include "app/WheelZoom.h"
#include "document/FileNaming.h"
#include "document/GridSize.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"
#include "platform/QtText.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <any>
#include <cstdint>
#include <iterator>

void TForm1::Edit5Change()
{
    const std::string name = Edit5->Text();
    if (name == FileListBox2->Mask() || !NameExists(name)) {
        History.Shown().nameBox = name;  // a name typed, or none chosen: 保存 goes there
        return;
    }
    // The document shown is not dropped unasked; an answer of キャンセル, a save that wrote
    // nothing or an opening cancelled leave the name box and the list's choice as they were.
    const auto keepShown = [this]() {
        Edit5->RestoreText(History.Shown().nameBox);
        FileListBox2->RestoreChoice(History.Shown().nameBox);
    };
    bool replace = false;
    try {
        replace = AskBeforeReplacingDocument(false);
    } catch (...) {
        keepShown();
        throw;
    }
    if (!replace) {
        keepShown();
        return;
    }
    // Read whole, off the window's thread, before the document is touched: a file that fails
    // or an opening cancelled keeps the document.
    Document opened;
    std::uint64_t fingerprint = 0;
    const bool done = RunInBackground(*this, nullptr, [&name, &opened, &fingerprint](WorkProgress& progress) {
        progress.Step(0);
        opened.LoadFromFile(name);
        progress.Step(100);
        fingerprint = DocumentHistory::Fingerprint(opened);
    });
    if (!done) {
        keepShown();
        return;
    }
    History.Shown().caption = Panel17->Caption();
    DocumentOrigin origin {name, name, name, false, 0};
    origin.opened = name;
    History.Push(std::move(Memo1->Lines()), std::move(origin));
    History.MarkSaved(name, fingerprint);
    Memo1->Lines() = std::move(opened);
    Panel17->SetCaption(name);
    ShowDocumentState();
}

void TForm1::Button13Click()
{
    FileListBox2->Update();
}

void TForm1::Button9Click()
{
    TabSet1->SetTabIndex(0);
}

namespace {

// The text area's sizes in points that the zoom keys go through.
constexpr int kTextSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 60, 72};

// The size the font button shows (12 before its first press).
int ButtonFontSize(const QPushButton& button)
{
    bool number = false;
    const int size = button.text().toInt(&number);
    return number ? size : 12;
}

}  // namespace

void TForm1::ZoomText(int step)
{
    if (WorkRunning()) {
        return;
    }
    const int now = Memo1->FontSize();
    int size = ButtonFontSize(*Button14);
    if (step > 0) {
        const auto* larger = std::upper_bound(std::begin(kTextSizes), std::end(kTextSizes), now);
        size = larger != std::end(kTextSizes) ? *larger : now;
    } else if (step < 0) {
        const auto* notSmaller = std::lower_bound(std::begin(kTextSizes), std::end(kTextSizes), now);
        size = notSmaller != std::begin(kTextSizes) ? *(notSmaller - 1) : now;
    }
    Memo1->SetFontSize(size);
    TextZoomed = size != ButtonFontSize(*Button14);
}

// From the largest size down: the first at which the whole art is seen. An art too large to be
// seen whole even at 1 point is shown at 1 point.
void TForm1::FitTextClick()
{
    if (WorkRunning()) {
        return;
    }
    QFont font = Memo1->Widget()->font();
    int size = kTextSizes[0];
    for (int points = kTextSizes[std::size(kTextSizes) - 1]; points > kTextSizes[0]; --points) {
        font.setPointSize(points);
        if (Memo1->Widget()->WholeTextFits(font)) {
            size = points;
            break;
        }
    }
    Memo1->SetFontSize(size);
    TextZoomed = size != ButtonFontSize(*Button14);
}

void TForm1::ZoomShownPage(int step)
{
    if (Notebook1->currentIndex() == 0) {
        ZoomPicture(step);
    } else if (Notebook1->currentIndex() == 1) {
        ZoomText(step);
    }
}

void TForm1::FitShownPage()
{
    if (Notebook1->currentIndex() == 0) {
        FitPicture();
    } else if (Notebook1->currentIndex() == 1) {
        FitTextClick();
    }
}

// After a zoom the font button goes on from its own size, as it would have without the zoom.
void TForm1::Button14Click()
{
    int next = 0;
    switch (TextZoomed ? ButtonFontSize(*Button14) : Memo1->FontSize()) {
    case 12: next = 1; break;
    case 1: next = 3; break;
    case 3: next = 6; break;
    case 6: next = 12; break;
    default: return;
    }
    Memo1->SetFontSize(next);
    TextZoomed = false;
    Button14->setText(ToQString(IntToStr(Memo1->FontSize())));
}

namespace {

// Writes the document over the file off the window's thread, so that the window repaints while
// a large art is written and synced. Once begun the save is not cancelled: the file is
// replaced whole, or left as it was with "ファイル %s を作成できません". No command can change
// the document meanwhile, and the text area only reads it. False when cancelled before the
// writing began.
bool SaveDocument(QWidget& window, const Document& document, const std::string& name, DocumentHistory& history)
{
    std::uint64_t fingerprint = 0;
    const bool saved = RunInBackground(window, nullptr, [&document, &name, &fingerprint](WorkProgress& progress) {
        progress.Commit();  // a cancel before the save begins writes nothing
        document.SaveToFile(name);
        fingerprint = DocumentHistory::Fingerprint(document);
    });
    if (saved) {
        history.MarkSaved(name, fingerprint);
    }
    return saved;
}

}  // namespace

bool TForm1::ConfirmReplace(const std::string& fileName, bool own)
{
    if (own || !NameExists(fileName)) {
        return true;
    }
    return Dialogs().AskYesNo(FormatMessage("ファイル %s は既にあります。上書きしますか？", fileName), false);
}

void TForm1::ReportWritten(const std::string& fileName)
{
    ShowWritten(fileName);
    FileListBox1->Reread();
    FileListBox2->Reread();
    ShowDocumentState();
}

bool TForm1::SaveDocumentAs(const std::string& fileName, bool named)
{
    if (!ConfirmReplace(fileName, named || History.IsShownFile(fileName))) {
        return false;
    }
    if (!SaveDocument(*this, Memo1->ConstLines(), fileName, History)) {
        return false;
    }
    ReportWritten(fileName);
    return true;
}

bool TForm1::SaveShownDocument(const std::string& nameBox)
{
    const std::string name = nameBox != FileListBox2->Mask() ? nameBox : ShownSaveName();
    return !name.empty() && SaveDocumentAs(name);
}

bool TForm1::ShowsArt() const
{
    const DocumentOrigin& origin = History.Shown();
    return !Memo1->ShownLines().Empty() || !origin.picture.empty() || !origin.opened.empty() || !origin.file.empty();
}

std::string TForm1::ShownArtSource() const
{
    const DocumentOrigin& origin = History.Shown();
    return !origin.picture.empty() ? origin.picture : !origin.opened.empty() ? origin.opened : Edit2->Text();
}

std::string TForm1::ShownSaveName() const
{
    const DocumentOrigin& origin = History.Shown();
    if (!origin.picture.empty()) {
        return ChangeFileExt(origin.picture, ".txt");
    }
    if (!origin.opened.empty()) {
        return origin.opened;
    }
    return Edit2->Text() != FileListBox1->Mask() ? ChangeFileExt(Edit2->Text(), ".txt") : std::string();
}

void TForm1::ShowDocumentState()
{
    m_documentStatePending = false;
    const Document& shown = Memo1->ShownLines();
    const bool art = ShowsArt();
    const bool pictureChosen = Edit2->Text() != FileListBox1->Mask();
    if (art) {
        m_sizePanelShowsPicture = false;
        Panel14->SetCaption(GridSizeText(shown));
    } else if (!m_sizePanelShowsPicture && !Panel14->Caption().empty()) {
        // The empty document come back to by an undo (empty only at start-up, before
        // anything was shown).
        Panel14->SetCaption(GridSizeText(shown));
    }
    // The title names the art shown, or the picture chosen while there is none; "Tessarune"
    // alone before either. Art typed by hand into the first document has no name yet.
    std::string name;
    if (art) {
        name = Panel17->Caption() == kInitialNamePanel ? std::string("無題") : ExtractFileName(Panel17->Caption());
    } else if (pictureChosen && !Picture.Image().isNull()) {
        name = ExtractFileName(Edit2->Text());
    }
    setWindowTitle(name.empty() ? QStringLiteral("Tessarune") : ToQString(name) + QStringLiteral("[*] - Tessarune"));
    setWindowModified(art && History.Unsaved(shown));
}

void TForm1::ShowDocumentStateSoon()
{
    if (m_documentStatePending) {
        return;
    }
    m_documentStatePending = true;
    QTimer::singleShot(0, this, [this]() {
        if (m_documentStatePending) {
            ShowDocumentState();
        }
    });
}

bool TForm1::AskBeforeReplacingDocument(bool handWorkOnly)
{
    const Document& shown = Memo1->ConstLines();
    if (handWorkOnly ? !History.HandWork(shown) : !History.Unsaved(shown)) {
        return true;
    }
    switch (Dialogs().AskSave("文書は変更されています。保存しますか？")) {
    case SaveAnswer::No: return true;
    case SaveAnswer::Cancel: return false;
    case SaveAnswer::Yes: break;
    }
    return SaveShownDocument(History.Shown().nameBox) && !History.Unsaved(Memo1->ConstLines());
}

void TForm1::Save1Click()
{
    SaveShownDocument(Edit5->Text());
}

void TForm1::A1Click()
{
    const std::string base = Edit5->Text() != FileListBox2->Mask() ? Edit5->Text() : ShownArtSource();
    const std::string name = NumberedSaveName(base, NameExists);
    if (SaveDocument(*this, Memo1->ConstLines(), name, History)) {
        ReportWritten(name);
    }
}

void TForm1::ShowDocumentOrigin()
{
    const DocumentOrigin& origin = History.Shown();
    Panel17->SetCaption(origin.caption);
    Edit5->RestoreText(origin.nameBox);
    FileListBox2->RestoreChoice(origin.nameBox);
    ShowDocumentState();
}

// The text area's own undo takes back the user's latest typing first; then each step goes
// back to the document from before the last trim, conversion, opening or typing, with its
// names. Nothing changes while a command works on the document.
void TForm1::U1Click()
{
    if (WorkRunning()) {
        return;
    }
    if (Memo1->CanUndoTyping()) {
        Memo1->UndoTyping();
        return;
    }
    if (!History.CanUndo(Memo1->ConstLines())) {
        return;
    }
    // The typing undone inside the document shown goes with it, to be redone once it is back.
    std::any typingUndone = Memo1->TakeTypingRedo();
    History.Undo(Memo1->Lines(), std::move(typingUndone));
    ShowDocumentOrigin();
}

// Goes forward again over what undo went back over, typing first, until the next change.
void TForm1::Y1Click()
{
    if (WorkRunning()) {
        return;
    }
    if (Memo1->CanRedoTyping()) {
        Memo1->RedoTyping();
        return;
    }
    Memo1->ConstLines();  // typing since the last undo is a change: it ends the way forward
    if (!History.CanRedo()) {
        return;
    }
    std::any typingUndone;
    History.Redo(Memo1->Lines(), typingUndone);
    Memo1->RestoreTypingRedo(std::move(typingUndone));
    ShowDocumentOrigin();
}

namespace {

// Ctrl with the wheel zooms the text area as it zooms the picture (WheelZoom.h).
class TextWheelFilter : public QObject {
public:
    TextWheelFilter(QObject* parent, TForm1* form) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (ZoomOnCtrlWheel(event, [this](int step) { m_form->ZoomText(step); })) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* m_form;
};

// Ctrl+Z in the text area runs the window's undo instead of the text area's own, and Ctrl+Y or
// Ctrl+Shift+Z its redo.
class UndoKeyFilter : public QObject {
public:
    UndoKeyFilter(QObject* parent, TForm1* form) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->matches(QKeySequence::Redo) || (key->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
            (key->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
            RunEvent([this]() { m_form->Y1Click(); });
            return true;
        }
        if (key->matches(QKeySequence::Undo)) {
            RunEvent([this]() { m_form->U1Click(); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* m_form;
};

}  // namespace

void TForm1::ConnectDocumentPage()
{
    // The empty document of start-up goes with the names the page starts with.
    History.Shown().caption = Panel17->Caption();
    History.Shown().nameBox = Edit5->Text();
    Edit5->OnChange = [this]() { Edit5Change(); };
    OnClick(Button13, [this]() { Button13Click(); });
    OnClick(Button9, [this]() { Button9Click(); });
    OnClick(Button14, [this]() { Button14Click(); });
    OnClick(FitTextButton, [this]() { FitTextClick(); });
    Memo1->Widget()->viewport()->installEventFilter(new TextWheelFilter(Memo1->Widget(), this));
    QObject::connect(Save1, &QAction::triggered, Save1, [this]() { RunEvent([this]() { Save1Click(); }); });
    QObject::connect(A1, &QAction::triggered, A1, [this]() { RunEvent([this]() { A1Click(); }); });
    QObject::connect(F1, &QAction::triggered, F1, [this]() { RunEvent([this]() { F1Click(); }); });
    QObject::connect(R1, &QAction::triggered, R1, [this]() { RunEvent([this]() { R1Click(); }); });
    QObject::connect(U1, &QAction::triggered, U1, [this]() { RunEvent([this]() { U1Click(); }); });
    QObject::connect(Y1, &QAction::triggered, Y1, [this]() { RunEvent([this]() { Y1Click(); }); });
    Memo1->Widget()->installEventFilter(new UndoKeyFilter(Memo1->Widget(), this));
    Memo1->OnShownChanged = [this]() { ShowDocumentStateSoon(); };
    Memo1->OnTypingTaken = [this](Document&& beforeTyping) {
        History.Shown().caption = Panel17->Caption();
        History.Push(std::move(beforeTyping));
    };
    // A click with Shift held asks for the export's options first; the plain click exports as
    // it always has. The modifiers are those of the click's own mouse event.
    OnClick(Button10, [this]() {
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
            ExportWithOptions();
        } else {
            Button10Click();
        }
    });
    QObject::connect(ExportAction, &QAction::triggered, ExportAction, [this]() { RunEvent([this]() { ExportWithOptions(); }); });
    QObject::connect(PrintPreviewAction, &QAction::triggered, PrintPreviewAction,
                     [this]() { RunEvent([this]() { PrintPreview(); }); });
    OnClick(Button11, [this]() { Button11Click(); });
}
