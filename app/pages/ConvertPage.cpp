// The picture page: choosing a picture, the block-size range, the grid-size display and the
// Convert command.

#include "app/ArtPreview.h"
#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "app/WheelZoom.h"
#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "picture/PictureStream.h"
#include "picture/SourceImageLoader.h"
#include "document/GridSize.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"

#include <QAction>
#include <QEvent>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace {

// A stream chosen as a picture (a named FIFO, /dev/stdin, <(...)) is read while the progress
// and its キャンセル show; a FIFO that nobody writes to gives its message after this many
// seconds without a byte rather than holding the window.
constexpr int kStreamSilentSeconds = 5;

StreamWaiting WaitingBeside(WorkProgress& progress)
{
    return {kStreamSilentSeconds, [&progress] { progress.Step(0); }};
}

}  // namespace

bool TForm1::LoadSourceImage(const std::string& fileName)
{
    // The new picture is decoded whole, off the window's thread, before the view is touched,
    // so a file that fails or a decoding cancelled leaves the picture that was shown. The
    // stamp is taken first: a file that changes while it is decoded then no longer matches it.
    const FileStamp stamp = StampOf(fileName);
    SourcePicture picture;
    const bool autoOrient = AutoOrient;
    if (!RunInBackground(*this, nullptr, [&fileName, &picture, autoOrient](WorkProgress& progress) {
            progress.Step(0);
            picture = LoadPictureOrStream(fileName, autoOrient, WaitingBeside(progress));
        })) {
        return false;
    }
    AdoptPicture(std::move(picture), stamp);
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
    // The list shows the picture shown: its entry, or none for a picture of another folder
    // or a name typed, so a click on any entry then shows that entry's picture.
    FileListBox1->RestoreChoice(name);
    // The document page's panels name the art shown: only while there is none yet do they
    // name the picture chosen (the art it will give); art shown keeps its own name.
    if (!ShowsArt()) {
        Panel17->SetCaption(name);
        History.Shown().caption = name;
    }
    if (RadioGroup2->ItemIndex() == 0) {
        UpdateBlockRange(kAutoUpperDivisor, kAutoLowerDivisor);
    } else {
        UpdateBlockRange(kPlainUpperDivisor, kPlainLowerDivisor);
    }
    Action1Execute();
    RefreshPreview();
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
    // The value is written while the box still has the range 0..100: the first block the
    // command line converts with as well (InitialBlockSize).
    SetBlockRange(range.minimum, InitialBlockSize(range), range.maximum, 1);
}

// The grid shown is the one Convert will make: a value typed outside the box's range counts
// as the bound it is limited to once the box loses the focus or Convert is pressed.
void TForm1::Action1Execute()
{
    const int block = SpinEdit2->LimitedValue();
    if (block == 0) {
        throw EPlatformError(PlatformMessages::kDivisionByZero);
    }
    const Grid grid = GridOf(Image1->Width(), Image1->Height(), block);
    Panel6->SetCaption(IntToStr(grid.columns) + "x" + IntToStr(grid.rows));
    if (!ShowsArt()) {
        // While no art is shown the size panel shows the grid the picture would give.
        Panel14->SetCaption(Panel6->Caption());
        m_sizePanelShowsPicture = true;
        ShowDocumentState();
    }
    ShowArtWidth();
}

void TForm1::ShowArtWidth()
{
    // The widths the block range allows, from the largest block's to the smallest's.
    const auto columns = [this](int block) { return GridOf(Image1->Width(), 0, std::max(1, block)).columns; };
    const int narrowest = columns(SpinEdit2->MaxValue());
    const int widest = columns(SpinEdit2->MinValue());
    const QSignalBlocker quiet(WidthBox);
    WidthBox->setRange(std::min(narrowest, widest), widest);
    WidthBox->setValue(columns(SpinEdit2->LimitedValue()));
}

void TForm1::WidthBoxChange(int columns)
{
    // The smallest block whose art is at most `columns` wide, within the box's range.
    const int block = std::clamp(SmallestBlockWithin(Image1->Width(), std::max(0, columns)), SpinEdit2->MinValue(),
                                 std::max(SpinEdit2->MinValue(), SpinEdit2->MaxValue()));
    if (block != SpinEdit2->LimitedValue() || SpinEdit2->Text() != IntToStr(block)) {
        SpinEdit2->SetValue(block);  // the block box's change shows the grid and this box again
    } else {
        ShowArtWidth();  // a width between two blocks' widths shows the one the block gives
    }
}

void TForm1::WidthBoxStep(int steps)
{
    // Wider art is a smaller block. Neighbouring blocks can give the same width (640 pixels
    // make 6 columns at blocks 92 to 106), so the step goes on to the first block whose width
    // differs, within the block range.
    const auto columns = [this](int block) { return GridOf(Image1->Width(), 0, block).columns; };
    const int smallest = std::max(1, SpinEdit2->MinValue());
    const int largest = std::max(smallest, SpinEdit2->MaxValue());
    int block = std::clamp(SpinEdit2->LimitedValue(), smallest, largest);
    for (int step = 0; step < std::abs(steps); ++step) {
        const int width = columns(block);
        int next = block;
        if (steps > 0) {
            for (int candidate = block - 1; candidate >= smallest; --candidate) {
                if (columns(candidate) > width) {
                    next = candidate;
                    break;
                }
            }
        } else {
            for (int candidate = block + 1; candidate <= largest; ++candidate) {
                if (columns(candidate) < width) {
                    next = candidate;
                    break;
                }
            }
        }
        block = next;
    }
    if (block != SpinEdit2->LimitedValue() || SpinEdit2->Text() != IntToStr(block)) {
        SpinEdit2->SetValue(block);
    }
}

void TForm1::SpinEdit2Change()
{
    if (Edit2->Text() != FileListBox1->Mask()) {
        Action1Execute();
        RefreshPreview();
    }
}

namespace {

// One run of 変換: what the work is given, read on the window's thread before it starts, and
// what it makes, which the window takes only when the work ran to its end. A cancelled
// conversion so leaves the picture, the document, the random draws and every file as they
// were.
struct ConversionRun {
    std::string name;        // the picture's file
    FileStamp stamp;         // of that file, taken before it is decoded
    int blockSize = 0;
    const CharacterTable* table = nullptr;  // only read; no command can change it meanwhile
    FinePicker* fine = nullptr;             // the picking rule, made ready on the window's thread
    Contrast contrast = Contrast::Table;    // how far the tones reach
    std::string besideName;  // where the art is saved beside the picture, empty when it is not
    bool autoOrient = false;

    SourcePicture picture;
    bool decode = false;  // the file is decoded again by the work
    bool loaded = false;  // the work decoded it
    Document art;
    std::uint64_t artFingerprint = 0;
    RandomGenerator random;  // the window's draws, continued by the work
    bool saved = false;      // the art was written beside the picture
    std::uint64_t savedFingerprint = 0;
    std::exception_ptr saveError;  // raised once the art is shown, as the save's own
};

// The first step, on the window's thread: everything the work reads from the window.
std::shared_ptr<ConversionRun> PrepareConversion(TForm1& form)
{
    auto run = std::make_shared<ConversionRun>();
    run->name = form.Edit2->Text();
    // The picture shown is converted as it is when its file has not changed since it was
    // decoded (same file, size and modification time); otherwise the file is decoded again.
    // The stamp is taken before decoding: a file that changes meanwhile no longer matches it.
    run->stamp = StampOf(run->name);
    if (form.PictureStamp.Matches(run->stamp)) {
        run->picture = form.Picture;  // shares the pixels; both sides only read them
    } else {
        run->decode = true;
    }
    run->blockSize = form.SpinEdit2->Value();
    run->table = &form.Table;
    run->fine = form.PickingRule();
    run->contrast = form.ToneReach();
    run->besideName = form.RadioGroup1->ItemIndex() == 1 ? ChangeFileExt(run->name, ".txt") : std::string();
    run->autoOrient = form.AutoOrient;
    run->random = form.Random;
    return run;
}

// The second step, off the window's thread: the picture decoded when it must be, converted
// line by line with the progress, and the art saved beside it. Once the art is converted the
// command is no longer cancelled (a file half-replaced is never left).
void ConvertAndSave(ConversionRun& run, WorkProgress& progress)
{
    if (run.decode) {
        run.picture = LoadPictureOrStream(run.name, run.autoOrient, WaitingBeside(progress));
        run.loaded = true;
    }
    const int rows = GridOf(run.picture.Width(), run.picture.Height(), run.blockSize).rows;
    int lines = 0;
    progress.Step(0);
    ConvertPicture(
        run.picture, run.blockSize, *run.table, run.random,
        [&](const std::string& line) {
            run.art.Append(line);
            ++lines;
            progress.Step(rows > 0 ? static_cast<int>(100LL * lines / rows) : 100);
        },
        {.fine = run.fine, .contrast = run.contrast});
    run.artFingerprint = DocumentHistory::Fingerprint(run.art);
    if (!run.besideName.empty()) {
        progress.Commit();
        try {
            run.art.SaveToFile(run.besideName);
            run.savedFingerprint = run.artFingerprint;
            run.saved = true;
        } catch (...) {
            run.saveError = std::current_exception();
        }
    }
}

}  // namespace

void TForm1::AdoptPicture(SourcePicture&& picture, const FileStamp& stamp)
{
    Picture = std::move(picture);
    PictureStamp = stamp;
    Image1->SetPicture(Picture.Image(), true);
    ShowPictureScale();
}

void TForm1::Button2Click()
{
    // Alt+W converts without the box losing the focus: the value typed is limited here as
    // leaving the box limits it, so the box shows the block size used.
    SpinEdit2->Leave();
    if (Edit2->Text() == FileListBox1->Mask()) {
        ShowStatus("変換する画像を一覧から選んでください");
        return;
    }
    if (!NameExists(Edit2->Text())) {
        // The picture was deleted or renamed since it was chosen, or never was there (a name
        // typed, or given at start-up): nothing is converted, and the status line says why.
        ShowStatus(FormatMessage("ファイル %s はありません", Edit2->Text()));
        return;
    }
    // Art made by hand and not saved is not replaced unasked; a conversion's art that was only
    // not saved is (the way back brings it again), so converting again and again stays quick.
    if (!AskBeforeReplacingDocument(true)) {
        return;
    }
    const std::shared_ptr<ConversionRun> run = PrepareConversion(*this);
    // "保存する" writes the art beside its picture; a file there that this run neither wrote
    // nor opened (a person's own notes, say) is replaced only when the user agrees. いいえ
    // converts without saving.
    if (!run->besideName.empty() && !m_replaceBesideAll && NameExists(run->besideName) &&
        !History.Knows(run->besideName)) {
        switch (Dialogs().AskReplace(FormatMessage("ファイル %s は既にあります。上書きしますか？", run->besideName))) {
        case ReplaceAnswer::Yes: break;
        case ReplaceAnswer::YesToAll: m_replaceBesideAll = true; break;
        case ReplaceAnswer::No:
            ShowStatus(FormatMessage("ファイル %s は上書きしませんでした", run->besideName));
            run->besideName.clear();
            break;
        }
    }
    // The picture decoded by the work and the draws it made are the window's from then on,
    // whether the work ended or failed.
    const auto keepPictureAndDraws = [this, &run]() {
        if (run->loaded) {
            AdoptPicture(std::move(run->picture), run->stamp);
        }
        Random = run->random;
    };
    bool done = false;
    try {
        done = RunInBackground(*this, nullptr, [run](WorkProgress& progress) { ConvertAndSave(*run, progress); });
    } catch (...) {
        // As when the work ran here: a picture that loaded is shown, and the draws made before
        // the error stay drawn; the document the user had stays.
        keepPictureAndDraws();
        throw;
    }
    if (!done) {
        return;
    }
    keepPictureAndDraws();
    ShowConvertedArt(std::move(run->art), run->artFingerprint, run->name);
    if (run->saveError) {
        std::rethrow_exception(run->saveError);
    }
    if (run->saved) {
        History.MarkSaved(run->besideName, run->savedFingerprint);
        ReportWritten(run->besideName);
    }
    FileListBox2->Update();
    TabSet1->SetTabIndex(1);
}

void TForm1::ShowConvertedArt(Document&& art, std::uint64_t fingerprint, const std::string& pictureName)
{
    // The document the user had is kept for the way back, with its names.
    History.Shown().caption = Panel17->Caption();
    DocumentOrigin origin {pictureName, Edit5->Text(), {}, true, fingerprint};
    origin.picture = pictureName;
    History.Push(std::move(Memo1->Lines()), std::move(origin));
    Memo1->Lines() = std::move(art);
    // The document page's panels describe the art now shown, not a document opened
    // before: the export is named after Panel17.
    Panel17->SetCaption(pictureName);
    ShowDocumentState();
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
    RefreshPreview();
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
    RefreshPreview();
}

namespace {

// The preview is drawn at the size the picture is shown at, but never on more pixels than
// this (a picture zoomed far in shows its art smaller): 16 megapixels, 48 MB of drawing.
constexpr double kLargestPreviewPixels = 16.0 * 1024 * 1024;

}  // namespace

void TForm1::RefreshPreview()
{
    if (Preview == nullptr) {
        return;  // the page is still being made
    }
    if (WorkRunning()) {
        // A long command's work reads the table and the fine picker meanwhile; the page is
        // redrawn when it is shown again, and nothing it reads has changed otherwise.
        return;
    }
    const bool shown = Notebook1->currentIndex() == 0 && m_pictureView != PictureView::Picture;
    const std::string name = Edit2->Text();
    if (!shown || Picture.Image().isNull() || name == FileListBox1->Mask()) {
        // Hidden or nothing chosen: the work under way stops, and a request to come redraws.
        if (!shown && Preview->Inputs()) {
            return;  // kept for when it is shown again; the next refresh compares the inputs
        }
        Preview->Request(nullptr, {});
        return;
    }
    // What 変換 would read, copied. The fine rule's picker is copied for the preview's own
    // thread once per table: a picker may be used by one thread at a time.
    auto inputs = std::make_shared<PreviewInputs>();
    inputs->picture = Picture;
    inputs->blockSize = SpinEdit2->LimitedValue();
    inputs->table = Table;
    inputs->random = Random;
    inputs->contrast = ToneReach();
    inputs->bold = ArtBold();
    if (FinePicker* fine = PickingRule()) {
        if (!m_previewFine || !(m_previewFineTable == Table) || m_previewFineBold != inputs->bold) {
            m_previewFine = std::make_shared<FinePicker>(*fine);
            m_previewFineTable = Table;
            m_previewFineBold = inputs->bold;
        }
        inputs->fine = m_previewFine;
    }
    std::shared_ptr<const PreviewInputs> request = inputs;
    if (const auto& last = Preview->Inputs()) {
        if (last->picture.Image().cacheKey() == inputs->picture.Image().cacheKey() &&
            last->blockSize == inputs->blockSize && last->table == inputs->table && last->random == inputs->random &&
            last->fine == inputs->fine && last->contrast == inputs->contrast && last->bold == inputs->bold) {
            request = last;  // the same art: only drawn again when the size changed
        }
    }
    // The art at the picture's scale; while the picture is fitted, fitted into its own area
    // as the picture is into its (alone on the page, the art has the whole area).
    double scale = Image1->Scale();
    if (PictureFitted) {
        const QSize room = PreviewBox->maximumViewportSize();
        scale = std::min({1.0, static_cast<double>(room.width()) / std::max(1, Image1->Width()),
                          static_cast<double>(room.height()) / std::max(1, Image1->Height())});
    }
    double width = Image1->Width() * scale;
    double height = Image1->Height() * scale;
    if (width * height > kLargestPreviewPixels) {
        const double shrink = std::sqrt(kLargestPreviewPixels / (width * height));
        width *= shrink;
        height *= shrink;
    }
    Preview->Request(request, QSize(std::max(1, static_cast<int>(std::lround(width))),
                                    std::max(1, static_cast<int>(std::lround(height)))));
}

void TForm1::SetPictureView(PictureView view)
{
    m_pictureView = view;
    ViewPictureButton->setChecked(view == PictureView::Picture);
    ViewArtButton->setChecked(view == PictureView::Art);
    ViewBothButton->setChecked(view == PictureView::Both);
    ScrollBox1->setVisible(view != PictureView::Art);
    PreviewBox->setVisible(view != PictureView::Picture);
    // The areas take their new sizes when the layout next runs; their resizes redraw the art.
    RefreshPreview();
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
        }
        if (ZoomOnCtrlWheel(event, [this](int step) { m_form->ZoomPicture(step); })) {
            return true;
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
    PreviewBox->viewport()->installEventFilter(new PictureViewFilter(PreviewBox, this));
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
    QObject::connect(ViewPictureButton, &QToolButton::clicked, this, [this]() { SetPictureView(PictureView::Picture); });
    QObject::connect(ViewArtButton, &QToolButton::clicked, this, [this]() { SetPictureView(PictureView::Art); });
    QObject::connect(ViewBothButton, &QToolButton::clicked, this, [this]() { SetPictureView(PictureView::Both); });
    QObject::connect(MagnifierButton, &QToolButton::toggled, this, [this](bool on) { Preview->SetMagnifier(on); });
    // The picking rule and the table change on other pages: the preview compares what it
    // drew with them whenever the page is shown again.
    QObject::connect(Notebook1, &QStackedWidget::currentChanged, this, [this]() { RefreshPreview(); });
    QObject::connect(BoldArtBox, &QCheckBox::toggled, this, [this](bool on) { Memo1->SetBold(on); });
    QObject::connect(WidthBox, &QSpinBox::valueChanged, this, [this](int columns) { WidthBoxChange(columns); });
    WidthBox->OnStep = [this](int steps) { RunEvent([this, steps]() { WidthBoxStep(steps); }); };
    // Scrolling one view scrolls the other, so the two show the same part when zoomed in.
    const auto follow = [](QScrollBar* from, QScrollBar* to) {
        QObject::connect(from, &QScrollBar::valueChanged, to, [from, to](int value) {
            if (from->maximum() > 0 && to->maximum() > 0) {
                to->setValue(static_cast<int>(static_cast<long long>(value) * to->maximum() / from->maximum()));
            }
        });
    };
    follow(ScrollBox1->horizontalScrollBar(), PreviewBox->horizontalScrollBar());
    follow(PreviewBox->horizontalScrollBar(), ScrollBox1->horizontalScrollBar());
    follow(ScrollBox1->verticalScrollBar(), PreviewBox->verticalScrollBar());
    follow(PreviewBox->verticalScrollBar(), ScrollBox1->verticalScrollBar());
    Edit2->OnChange = [this]() { Edit2Change(); };
    SpinEdit2->OnChange = [this]() { SpinEdit2Change(); };
    OnClick(Button2, [this]() { Button2Click(); });
}
