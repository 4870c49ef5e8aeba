// The picture page: choosing a picture, the block-size range, the grid-size display and the
// Convert command.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "convert/SourceImageLoader.h"
#include "document/GridSize.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWheelEvent>

#include <algorithm>

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

bool TForm1::LoadSourceImage(const std::string& fileName)
{
    // The new picture is decoded whole, off the window's thread, before the view is touched,
    // so a file that fails or a decoding cancelled leaves the picture that was shown. The
    // stamp is taken first: a file that changes while it is decoded then no longer matches it.
    const FileStamp stamp = StampOf(fileName);
    SourcePicture picture;
    if (!RunInBackground(*this, nullptr, [&fileName, &picture](WorkProgress& progress) {
            progress.Step(0);
            picture = ::LoadSourceImage(fileName);
        })) {
        return false;
    }
    Picture = std::move(picture);
    PictureStamp = stamp;
    Image1->SetPicture(Picture.Image(), true);
    ShowPictureScale();
    return true;
}

void TForm1::Edit2Change()
{
    const std::string name = Edit2->Text();
    if (!NameExists(name)) {
        return;
    }
    if (!LoadSourceImage(name)) {
        return;  // cancelled: the picture, the panels and the block range stay as they were
    }
    Panel17->SetCaption(name);
    if (RadioGroup2->ItemIndex() == 0) {
        UpdateBlockRange(kAutoUpperDivisor, kAutoLowerDivisor);
    } else {
        UpdateBlockRange(kPlainUpperDivisor, kPlainLowerDivisor);
    }
    Action1Execute();
}

void TForm1::SetBlockRange(int minimum, int value, int maximum, int order)
{
    if (order == 0) {
        SpinEdit2->SetMinValue(minimum);
        SpinEdit2->SetMaxValue(maximum);
        SpinEdit2->SetValue(value);
    } else if (order == 1) {
        SpinEdit2->SetValue(value);
        SpinEdit2->SetMaxValue(maximum);
        SpinEdit2->SetMinValue(minimum);
    }
}

void TForm1::UpdateBlockRange(int upperDivisor, int lowerDivisor)
{
    SetBlockRange(0, 1, 100, 0);
    const BlockRange range = ComputeBlockRange(Image1->Width(), Image1->Height(), upperDivisor, lowerDivisor);
    // The value is written while the box still has the range 0..100.
    SetBlockRange(range.minimum, range.minimum, range.maximum, 1);
}

// The grid shown is the one Convert will make: a value typed outside the box's range counts
// as the bound it is limited to once the box loses the focus or Convert is pressed.
void TForm1::Action1Execute()
{
    const int columnsDivisor = SpinEdit2->LimitedValue();
    const int rowsDivisor = SpinEdit2->LimitedValue();
    if (columnsDivisor == 0 || rowsDivisor == 0) {
        throw EPlatformError(PlatformMessages::kDivisionByZero);
    }
    Panel6->SetCaption(IntToStr(Image1->Width() / columnsDivisor) + "x" + IntToStr(Image1->Height() / rowsDivisor));
    Panel14->SetCaption(Panel6->Caption());
}

void TForm1::SpinEdit2Change()
{
    if (Edit2->Text() != FileListBox1->Mask()) {
        Action1Execute();
    }
}

void TForm1::Button2Click()
{
    // Alt+W converts without the box losing the focus: the value typed is limited here as
    // leaving the box limits it, so the box shows the block size used.
    SpinEdit2->Leave();
    if (!NameExists(Edit2->Text()) || Edit2->Text() == FileListBox1->Mask()) {
        return;
    }
    // Art made by hand and not saved is not replaced unasked; a conversion's art that was only
    // not saved is (the way back brings it again), so converting again and again stays quick.
    if (!AskBeforeReplacingDocument(true)) {
        return;
    }
    // The picture is loaded and converted off the window's thread into a picture, a
    // document and a random generator of the work's own; the window takes them only when
    // the work ran to its end. A cancelled conversion so leaves the picture, the document,
    // the random draws and every file as they were. The table is only read, and no command
    // can change it while the work runs.
    struct Conversion {
        SourcePicture picture;
        bool decode = false;  // the file is decoded again by the work
        bool loaded = false;  // the work decoded it
        Document art;
        std::uint64_t artFingerprint = 0;
        RandomGenerator random;
        bool saved = false;              // the art was written beside the picture
        std::uint64_t savedFingerprint = 0;
        std::exception_ptr saveError;    // raised once the art is shown, as the save's own
    };
    auto work = std::make_shared<Conversion>();
    work->random = Random;
    const std::string name = Edit2->Text();
    // The picture shown is converted as it is when its file has not changed since it was
    // decoded (same file, size and modification time); otherwise the file is decoded again.
    // The stamp is taken before decoding: a file that changes meanwhile no longer matches it.
    const FileStamp stamp = StampOf(name);
    if (PictureStamp.Matches(stamp)) {
        work->picture = Picture;  // shares the pixels; both sides only read them
    } else {
        work->decode = true;
    }
    const int blockSize = SpinEdit2->Value();
    const CharacterTable& table = Table;
    // The picking rule is made ready here, on the window's thread; the work only reads it.
    const FinePicker* fine = PickingRule();
    // The art is saved beside the picture by the work too, once converted: from then on the
    // command is no longer cancelled (a file half-replaced is never left).
    const std::string besideName = RadioGroup1->ItemIndex() == 1 ? ChangeFileExt(name, ".txt") : std::string();
    bool done = false;
    try {
        done = RunInBackground(*this, nullptr, [work, &name, blockSize, &table, fine, &besideName](WorkProgress& progress) {
            if (work->decode) {
                work->picture = ::LoadSourceImage(name);
                work->loaded = true;
            }
            const int rows = blockSize > 0 ? work->picture.Height() / blockSize : 0;
            int lines = 0;
            progress.Step(0);
            ConvertPicture(
                work->picture, blockSize, table, work->random,
                [&](const std::string& line) {
                    work->art.Append(line);
                    ++lines;
                    progress.Step(rows > 0 ? static_cast<int>(100LL * lines / rows) : 100);
                },
                fine);
            work->artFingerprint = DocumentHistory::Fingerprint(work->art);
            if (!besideName.empty()) {
                progress.Commit();
                try {
                    work->art.SaveToFile(besideName);
                    work->savedFingerprint = work->artFingerprint;
                    work->saved = true;
                } catch (...) {
                    work->saveError = std::current_exception();
                }
            }
        });
    } catch (...) {
        // As when the work ran here: a picture that loaded is shown, and the draws made before
        // the error stay drawn; the document the user had stays.
        if (work->loaded) {
            Picture = std::move(work->picture);
            PictureStamp = stamp;
            Image1->SetPicture(Picture.Image(), true);
            ShowPictureScale();
        }
        Random = work->random;
        throw;
    }
    if (!done) {
        return;
    }
    if (work->loaded) {
        Picture = std::move(work->picture);
        PictureStamp = stamp;
        Image1->SetPicture(Picture.Image(), true);
        ShowPictureScale();
    }
    Random = work->random;
    // The document the user had is kept for the way back, with its names.
    History.Shown().caption = Panel17->Caption();
    History.Push(std::move(Memo1->Lines()), DocumentOrigin {name, Edit5->Text(), {}, true, work->artFingerprint});
    Memo1->Lines() = std::move(work->art);
    // The document page's panels describe the art now shown, not a document opened
    // before: the export is named after Panel17.
    Panel17->SetCaption(Edit2->Text());
    Panel14->SetCaption(GridSizeText(Memo1->ConstLines()));
    if (work->saveError) {
        std::rethrow_exception(work->saveError);
    }
    if (work->saved) {
        History.MarkSaved(besideName, work->savedFingerprint);
        ReportWritten(besideName);
    }
    FileListBox2->Update();
    TabSet1->SetTabIndex(1);
}

void TForm1::Action2Execute()
{
    ConvertPixelByPixel(Picture, Table, Random, Memo1->Lines(), PickingRule());
}

void TForm1::Action3Execute()
{
    ConvertPixelSquares(Picture, Table, Random, Memo1->Lines(), PickingRule());
}

void TForm1::Action4Execute()
{
    ConvertBlocks(Picture, SpinEdit2->Value(), Table, Random, Memo1->Lines(), PickingRule());
}

std::string TForm1::BlockChar(int x, int y, int n)
{
    return ::BlockChar(Picture, x, y, n, Table, Random);
}

void TForm1::ShowPictureScale()
{
    if (!PictureFitted) {
        return;
    }
    const QSize room = ScrollBox1->maximumViewportSize();
    const int width = std::max(1, Image1->Width());
    const int height = std::max(1, Image1->Height());
    Image1->SetScale(std::min({1.0, static_cast<double>(room.width()) / width, static_cast<double>(room.height()) / height}));
}

void TForm1::FitPicture()
{
    PictureFitted = true;
    ShowPictureScale();
}

void TForm1::ZoomPicture(int step)
{
    constexpr double kStep = 1.25;
    constexpr double kSmallest = 1.0 / 64;
    constexpr double kLargest = 16;
    PictureFitted = false;
    const double scale = step == 0 ? 1.0 : step > 0 ? Image1->Scale() * kStep : Image1->Scale() / kStep;
    Image1->SetScale(std::clamp(scale, kSmallest, kLargest));
}

namespace {

// The picture view follows its area while it is fitted; Ctrl with the wheel zooms it.
class PictureViewFilter : public QObject {
public:
    PictureViewFilter(QObject* parent, TForm1* form) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            m_form->ShowPictureScale();
        } else if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            if ((wheel->modifiers() & Qt::ControlModifier) != 0 && wheel->angleDelta().y() != 0) {
                m_form->ZoomPicture(wheel->angleDelta().y() > 0 ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* m_form;
};

}  // namespace

void TForm1::ConnectMainPage()
{
    ScrollBox1->viewport()->installEventFilter(new PictureViewFilter(ScrollBox1, this));
    // The zoom keys act on the page shown: the picture here, the text area on the document page.
    const auto zoomKey = [this](const QKeySequence& keys, std::function<void()> zoom) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        QObject::connect(action, &QAction::triggered, this, [zoom = std::move(zoom)]() { zoom(); });
    };
    zoomKey(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this]() { ZoomShownPage(1); });
    zoomKey(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this]() { ZoomShownPage(1); });
    zoomKey(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this]() { ZoomShownPage(-1); });
    zoomKey(QKeySequence(Qt::CTRL | Qt::Key_0), [this]() { ZoomShownPage(0); });
    zoomKey(QKeySequence(Qt::CTRL | Qt::Key_9), [this]() { FitShownPage(); });
    Edit2->OnChange = [this]() { Edit2Change(); };
    SpinEdit2->OnChange = [this]() { SpinEdit2Change(); };
    OnClick(Button2, [this]() { Button2Click(); });
}
