// The document page: opening art text files, the two save commands, the font button, the
// way back to the picture page and the undo of the text area.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/TextView.h"
#include "app/Unit1.h"
#include "document/FileNaming.h"
#include "document/GridSize.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/IntText.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>

#include <cstdint>

void TForm1::Edit5Change()
{
    const std::string name = Edit5->Text();
    if (name == FileListBox2->Mask() || !NameExists(name)) {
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
        return;
    }
    History.MarkSaved(fingerprint);
    History.Push(std::move(Memo1->Lines()));
    Memo1->Lines() = std::move(opened);
    Panel17->SetCaption(name);
    Panel14->SetCaption(GridSizeText(Memo1->ConstLines()));
}

void TForm1::Button13Click()
{
    FileListBox2->Update();
}

void TForm1::Button9Click()
{
    TabSet1->SetTabIndex(0);
}

void TForm1::Button14Click()
{
    int next = 0;
    switch (Memo1->FontSize()) {
    case 12: next = 1; break;
    case 1: next = 3; break;
    case 3: next = 6; break;
    case 6: next = 12; break;
    default: return;
    }
    Memo1->SetFontSize(next);
    Button14->setText(ToQString(IntToStr(Memo1->FontSize())));
}

namespace {

// Writes the document over the file off the window's thread, so that the window repaints while
// a large art is written and synced. Once begun the save is not cancelled: the file is
// replaced whole, or left as it was with "ファイル %s を作成できません". No command can change
// the document meanwhile, and the text area only reads it.
void SaveDocument(QWidget& window, const Document& document, const std::string& name, DocumentHistory& history)
{
    std::uint64_t fingerprint = 0;
    const bool saved = RunInBackground(window, nullptr, [&document, &name, &fingerprint](WorkProgress& progress) {
        progress.Commit();  // a cancel before the save begins writes nothing
        document.SaveToFile(name);
        fingerprint = DocumentHistory::Fingerprint(document);
    });
    if (saved) {
        history.MarkSaved(fingerprint);
    }
}

}  // namespace

void TForm1::Save1Click()
{
    if (Edit5->Text() != FileListBox2->Mask()) {
        SaveDocument(*this, Memo1->ConstLines(), Edit5->Text(), History);
    } else if (Edit2->Text() != FileListBox1->Mask()) {
        SaveDocument(*this, Memo1->ConstLines(), ChangeFileExt(Edit2->Text(), ".txt"), History);
    }
}

void TForm1::A1Click()
{
    const std::string base = Edit5->Text() != FileListBox2->Mask() ? Edit5->Text() : Edit2->Text();
    SaveDocument(*this, Memo1->ConstLines(), NumberedSaveName(base, NameExists), History);
}

// The text area's own undo takes back the user's latest typing first; then each step goes
// back to the document from before the last trim, conversion, opening or typing.
void TForm1::U1Click()
{
    if (Memo1->CanUndoTyping()) {
        Memo1->UndoTyping();
        return;
    }
    Document restored;
    if (History.Undo(Memo1->ConstLines(), restored)) {
        Memo1->Lines() = std::move(restored);
    }
}

namespace {

// Ctrl+Z in the text area runs the window's undo instead of the text area's own.
class UndoKeyFilter : public QObject {
public:
    UndoKeyFilter(QObject* parent, TForm1* form) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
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
    Edit5->OnChange = [this]() { Edit5Change(); };
    OnClick(Button13, [this]() { Button13Click(); });
    OnClick(Button9, [this]() { Button9Click(); });
    OnClick(Button14, [this]() { Button14Click(); });
    QObject::connect(Save1, &QAction::triggered, Save1, [this]() { RunEvent([this]() { Save1Click(); }); });
    QObject::connect(A1, &QAction::triggered, A1, [this]() { RunEvent([this]() { A1Click(); }); });
    QObject::connect(F1, &QAction::triggered, F1, [this]() { RunEvent([this]() { F1Click(); }); });
    QObject::connect(R1, &QAction::triggered, R1, [this]() { RunEvent([this]() { R1Click(); }); });
    QObject::connect(U1, &QAction::triggered, U1, [this]() { RunEvent([this]() { U1Click(); }); });
    Memo1->Widget()->installEventFilter(new UndoKeyFilter(Memo1->Widget(), this));
    Memo1->OnTypingTaken = [this](Document&& beforeTyping) { History.Push(std::move(beforeTyping)); };
    OnClick(Button10, [this]() { Button10Click(); });
    OnClick(Button11, [this]() { Button11Click(); });
}
