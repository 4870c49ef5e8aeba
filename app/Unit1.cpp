/*
 * Builds the main window: a stack of five pages over a bottom row that holds the tab strip, two
 * menu buttons and the status line. The constructor settles the program's folders and the font
 * substitutes, makes the controls, connects their handlers, runs the start-up and restores the
 * window's place, in that order because the later steps work on what the earlier ones made. Each
 * page is filled by its own Create method, which leaves the controls in the form's members for the
 * event handlers to use. Messages pass through ShowStatus to a label that picks the longest form
 * that fits.
 */
#include "app/Unit1.h"

#include <QCheckBox>

#include "app/ArtPreview.h"
#include "app/Dialogs.h"
#include "app/SideAlignment.h"
#include "app/TextView.h"
#include "platform/FileNames.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"
#include "platform/Version.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Besides the window's first width, this is the width the fixed positions on the pages are laid
// out for: the full-width bands take it as their width and the right gap of Edit6 is worked out
// from it. A change here has to go with a check of those positions.
constexpr int kClientWidth = 570;
constexpr int kClientHeight = 400;
constexpr int kTabStripHeight = 21;
// Shared by the left columns of the picture page and the document page. Their widest rows start at
// x = 8 and are 153 pixels wide, so they end at 161, inside the 165 pixels that the layout margins
// of 2 on either side leave.
constexpr int kLeftColumnWidth = 169;

// Places the button by fixed coordinates within its parent, so no layout moves it afterwards. An
// "&" in the caption marks the letter that Qt makes the Alt shortcut of the button. The parent
// owns the button.
QPushButton* MakeButton(QWidget* parent, const char* caption, int x, int y, int w, int h)
{
    auto* button = new QPushButton(ToQString(caption), parent);
    button->setGeometry(x, y, w, h);
    return button;
}

// A button of the bottom row that opens its menu at a click.
QToolButton* MakeMenuButton(QWidget* parent, const char* caption, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setText(ToQString(caption));
    button->setFont(JapaneseFont(kMsPGothic, 12));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(ToQString(tip));
    // The menu starts empty and belongs to the button; CreateControls fills it through menu().
    button->setMenu(new QMenu(button));
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* caption, int x, int y)
{
    auto* label = new QLabel(ToQString(caption), parent);
    label->move(x, y);
    // A label outside any layout is not sized to its text by itself. The size is taken for the
    // font in force at this moment, so a caller that sets another font afterwards has to call
    // adjustSize again, as is done for Label6.
    label->adjustSize();
    return label;
}

// Makes a panel the left column of a page: a fixed width, a list above a bottom panel.
void MakeLeftColumn(TPanel& column, TPanel& bottom, int bottomHeight)
{
    column.Widget()->setFixedWidth(kLeftColumnWidth);
    column.Widget()->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QVBoxLayout(column.Widget());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The column's layout is left empty here: the page adds its list first and then this panel,
    // which puts the list on top. As the panel's height is fixed, a taller or shorter window
    // changes only the list's height.
    bottom.Widget()->setFixedHeight(bottomHeight);
}

// The status line: its whole text when it fits, else the shorter form, else that shortened
// with "…" in the middle; chosen again at every resize, so a window made narrower shortens the
// text rather than cutting it off. The whole text is the tooltip.
class StatusLabel final : public QLabel {
public:
    explicit StatusLabel(QWidget* parent) : QLabel(parent) {}

    // Without a shorter form the whole text stands in for it, so a text that is too long goes
    // straight to being shortened in the middle. The tooltip is set from the whole text whatever
    // the line ends up showing.
    void SetStatus(const QString& whole, const QString& shorter)
    {
        m_whole = whole;
        m_shorter = shorter.isEmpty() ? whole : shorter;
        setToolTip(whole);
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    // Measures in the label's current font and takes the first form that fits. With a whole text
    // of 300 pixels and a shorter one of 120, a room of 350 shows the whole, 200 shows the
    // shorter, and 100 shows the shorter with its middle cut out.
    void Fit()
    {
        const QFontMetrics metrics = fontMetrics();
        // The width can be 0 before the label is first laid out or in a very narrow window; the
        // room is kept at 1 pixel or more.
        const int room = std::max(contentsRect().width(), 1);
        setText(metrics.horizontalAdvance(m_whole) <= room     ? m_whole
                : metrics.horizontalAdvance(m_shorter) <= room ? m_shorter
                                                               : metrics.elidedText(m_shorter, Qt::ElideMiddle, room));
    }

    // Both forms are kept beside the text displayed, because a shortened text cannot be turned
    // back into the longer one when the window grows again.
    QString m_whole;
    QString m_shorter;
};

}  // namespace

// Needs CreateControls to have run, since StatusLine is null until then. The cast holds because
// StatusLine is only a QLabel by its declared type and is created as a StatusLabel. The whole text
// is also kept in m_statusText, as the label's own text may be a shortened form.
void TForm1::ShowStatus(const std::string& text, const std::string& shorter)
{
    m_statusText = text;
    static_cast<StatusLabel*>(StatusLine)->SetStatus(ToQString(text), ToQString(shorter));
}

void TForm1::ShowWritten(const std::string& fileName)
{
    // The name is made absolute first, so the message still tells the place after the working
    // folder changes. For the path /home/art/cat.txt the full form names that path and the shorter
    // one names "…/cat.txt".
    const std::string path = AbsoluteName(fileName);
    ShowStatus(FormatMessage("%s に保存しました", path), FormatMessage("%s に保存しました", "…/" + ExtractFileName(path)));
}

void OnClick(QPushButton* button, std::function<void()> handler)
{
    // The button is also the context object of the connection, so the connection ends with the
    // button. The lambda owns the handler, and the checked flag that clicked carries is dropped.
    QObject::connect(button, &QPushButton::clicked, button, [handler = std::move(handler)]() { RunEvent(handler); });
}

TForm1::TForm1(const std::string& executablePath) : m_executablePath(executablePath)
{
    if (m_executablePath.empty()) {
        m_executablePath = ToUtf8(QCoreApplication::applicationFilePath());
    }
    // The executable's path must be final before this line, because the folders are worked out
    // from it and the settings file's place is chosen from the folders.
    Folders = ProgramFoldersFromEnvironment(m_executablePath);
    m_settingsPlace = ChooseSettingsPlace(Folders);
    // Substitutions are registered for the whole process and come before the first font is set on
    // the window, so that the controls made below already find the substitute families.
    for (const auto& substitute : kFontSubstitutes) {
        QFont::insertSubstitution(ToQString(substitute.requested), ToQString(substitute.family));
    }
    setWindowTitle(QStringLiteral("Tessarune"));
    setFont(JapaneseFont(kMsPGothic, 16));
    setMinimumSize(kMinimumWindowWidth, kMinimumWindowHeight);
    resize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window in the part of the screen that task bars leave free. On a free area
        // of 1920x1040 at the origin, the centre (959, 519) less the window's own centre (284,
        // 199) gives the top left corner (675, 320). Without a primary screen the placing is left
        // to the window system.
        move(screen->availableGeometry().center() - rect().center());
    }
    CreateControls();
    KeepNarrowPagesWhole();
    ConnectHandlers();
    // The handlers are connected before the start-up runs, so a control that signals a change
    // during FormCreate already reaches its handler.
    RunEvent([this]() { FormCreate(); });
    // Comes last, so that a remembered size and place win over the centred default set above.
    RestoreWindowPlace();
}

// The form's own members are destroyed before the QWidget base deletes the child widgets that are
// still left.
TForm1::~TForm1() = default;

std::string TForm1::AccessCode() const
{
    // The default is worked out at each call and not stored, so AccessCodeLine keeps exactly what
    // the settings file held, an empty line included.
    return AccessCodeLine.empty() ? std::string(kDefaultAccessCode) : AccessCodeLine;
}

void TForm1::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Notebook1 = new QStackedWidget(this);
    // The stretch of 1 gives the page book all the height that the bottom row does not need.
    layout->addWidget(Notebook1, 1);
    TabSet1 = std::make_unique<TTabSet>(this, std::vector<const char*> {"Ascii変換", "文字データ", "漢字分類", "設定"});
    TabSet1->Widget()->setFont(JapaneseFont(kMsPGothic, 12));
    // The strip is 21 + 4 = 25 pixels high, which the pages lose from the window's height: 375
    // remain of 400 when nothing else in the row is taller.
    TabSet1->Widget()->setFixedHeight(kTabStripHeight + 4);
    // The status line takes the rest of the tab strip's row at the window's bottom, so the
    // pages keep their whole height.
    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(8);
    bottomRow->addWidget(TabSet1->Widget());
    FileButton = MakeMenuButton(this, "ファイル", "画像や文字データをどのフォルダからでも開く、作業するフォルダを選ぶ、名前を付けて保存する、印刷する、漢字セットを作る、終了する");
    OpenAction = FileButton->menu()->addAction(QStringLiteral("開く..."));
    FolderOpenAction = FileButton->menu()->addAction(QStringLiteral("フォルダを開く..."));
    RecentFoldersMenu = FileButton->menu()->addMenu(QStringLiteral("最近使ったフォルダ"));
    SaveAsAction = FileButton->menu()->addAction(QStringLiteral("名前を付けて保存..."));
    ExportAction = FileButton->menu()->addAction(QStringLiteral("書き出し..."));
    PrintPreviewAction = FileButton->menu()->addAction(QStringLiteral("印刷プレビュー..."));
    PrintAction = FileButton->menu()->addAction(QStringLiteral("印刷..."));
    FileButton->menu()->addSeparator();
    TableBuildingAction = FileButton->menu()->addAction(QStringLiteral("漢字セットを作る..."));
    FileButton->menu()->addSeparator();
    ShowExportsAction = FileButton->menu()->addAction(QStringLiteral("書き出した画像も一覧に表示"));
    ShowExportsAction->setCheckable(true);
    AllPicturesAction = FileButton->menu()->addAction(QStringLiteral("すべての画像を表示"));
    AllPicturesAction->setCheckable(true);
    FileButton->menu()->addSeparator();
    QuitAction = FileButton->menu()->addAction(QStringLiteral("終了"));
    // Put into none of the menus built here; the window is its parent and deletes it.
    SaveAction = new QAction(QStringLiteral("保存"), this);
    bottomRow->addWidget(FileButton);
    HelpButton = MakeMenuButton(this, "ヘルプ", "使い方 (F1) とバージョン情報");
    HelpAction = HelpButton->menu()->addAction(QStringLiteral("ヘルプ (F1)"));
    AboutAction = HelpButton->menu()->addAction(QStringLiteral("バージョン情報"));
    bottomRow->addWidget(HelpButton);
    StatusLine = new StatusLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setFont(JapaneseFont(kMsPGothic, 12));
    StatusLine->setMinimumWidth(0);
    // Ignored lets the label become narrower than its text. With an ordinary policy a long message
    // would set a minimum width for the window, and the label would not get narrow enough to
    // shorten its text.
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottomRow->addWidget(StatusLine, 1);
    layout->addLayout(bottomRow);

    const char* pageNames[] = {"Main", "MojiData", "Kanji_set", "ini", "else"};
    QWidget* pages[5] = {};
    // The order of addWidget fixes each page's index, which setCurrentIndex below and the event
    // handlers rely on. The tab strip has four tabs for the first four pages; the fifth, table
    // building, has no tab and is reached by a command.
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(Notebook1);
        pages[i]->setObjectName(QString::fromLatin1(pageNames[i]));
        Notebook1->addWidget(pages[i]);
    }
    CreateMainPage(pages[0]);
    CreateDocumentPage(pages[1]);
    CreateTableEditorPage(pages[2]);
    CreateSettingsPage(pages[3]);
    CreateTableBuildingPage(pages[4]);
    // The page selected in the form is the settings page; the start-up sequence turns to
    // page 0, so a start-up that fails opens on the settings page.
    Notebook1->setCurrentIndex(3);
}

void TForm1::CreateMainPage(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = std::make_unique<TPanel>(page, "");
    Panel16 = std::make_unique<TPanel>(Panel1->Widget(), "", false);
    MakeLeftColumn(*Panel1, *Panel16, 127);
    QWidget* column = Panel1->Widget();
    QWidget* bottom = Panel16->Widget();

    // The name box is made before the list because the list is handed a pointer to it. The form
    // declares the box before the list as well, so the list is destroyed first and its pointer
    // does not outlive the box; keep both orders.
    Edit2 = std::make_unique<TEdit>(bottom, BoxText::FileName, kPictureMask);
    Edit2->Widget()->setGeometry(8, 4, 153, 24);
    FileListBox1 = std::make_unique<TFileListBox>(column, kPictureMask, Edit2.get(), true);
    FileListBox1->FollowFolder();
    FileListBox1->Widget()->setFont(JapaneseFont(kMsPGothic, 12));
    SpinEdit2 = std::make_unique<TSpinEdit>(bottom, 1, 100, 1);
    SpinEdit2->Widget()->setGeometry(8, 34, 65, 24);
    Panel6 = std::make_unique<TPanel>(bottom, "");
    Panel6->Widget()->setGeometry(80, 34, 81, 24);
    Panel6->SetOverflow(TPanel::Overflow::Shrink);
    Button2 = MakeButton(bottom, "変換(&W)", 8, 66, 73, 25);
    Button5 = MakeButton(bottom, "終了(&X)", 88, 66, 73, 25);
    auto* widthLabel = MakeLabel(bottom, "横の文字数", 8, 101);
    widthLabel->setFont(JapaneseFont(kMsPGothic, 12));
    WidthBox = new StepSpinBox(bottom);
    WidthBox->setObjectName(QStringLiteral("WidthBox"));
    WidthBox->setGeometry(88, 97, 73, 24);
    // The width is taken once typed (Enter or leaving the box) or stepped, not at every key.
    WidthBox->setKeyboardTracking(false);
    widthLabel->setBuddy(WidthBox);
    column->layout()->addWidget(FileListBox1->Widget());
    column->layout()->addWidget(bottom);
    layout->addWidget(column);

    // The picture area: a row of view switches over the picture and its art's preview.
    auto* area = new QWidget(page);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    auto* switches = new QHBoxLayout();
    switches->setContentsMargins(4, 2, 4, 2);
    switches->setSpacing(2);
    // A button group is exclusive by default, so exactly one of the three views stays chosen once
    // one is checked.
    auto* viewGroup = new QButtonGroup(area);
    // Each call appends to the row at once, so the order of the calls is the order of the buttons
    // from left to right.
    const auto viewButton = [&](const char* caption, const char* name) {
        auto* button = new QToolButton(area);
        button->setText(ToQString(caption));
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        switches->addWidget(button);
        return button;
    };
    ViewPictureButton = viewButton("画像", "ViewPicture");
    ViewArtButton = viewButton("文字絵", "ViewArt");
    ViewBothButton = viewButton("並べて", "ViewBoth");
    viewGroup->addButton(ViewPictureButton);
    viewGroup->addButton(ViewArtButton);
    viewGroup->addButton(ViewBothButton);
    // Has to agree with the starting value of m_pictureView, which is Both. No handler is
    // connected yet, so checking the button here changes nothing else.
    ViewBothButton->setChecked(true);
    switches->addSpacing(12);
    // Left out of the group on purpose of its use: it switches on and off by itself, whichever
    // view is chosen.
    MagnifierButton = viewButton("拡大鏡", "Magnifier");
    switches->addStretch(1);
    // The row never widens the window: on a narrow window its last buttons are cut off.
    auto* switchRow = new QWidget(area);
    switchRow->setLayout(switches);
    switchRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    areaLayout->addWidget(switchRow);

    auto* views = new QHBoxLayout();
    views->setContentsMargins(0, 0, 0, 0);
    views->setSpacing(2);
    ScrollBox1 = new QScrollArea(area);
    // Made without a parent because setWidget below makes the scroll area its parent; the same
    // goes for Preview.
    Image1 = std::make_unique<TImage>(nullptr, 169, 161);
    ScrollBox1->setWidget(Image1->Widget());
    // The picture keeps its own size instead of being stretched to the area, so a picture zoomed
    // beyond the area gets scroll bars.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    views->addWidget(ScrollBox1, 1);
    PreviewBox = new QScrollArea(area);
    PreviewBox->setObjectName(QStringLiteral("PreviewBox"));
    Preview = new ArtPreview(nullptr);
    PreviewBox->setWidget(Preview);
    PreviewBox->setWidgetResizable(false);
    PreviewBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Both areas have a stretch of 1 and so share the width evenly; when one is hidden, the layout
    // gives its room to the other.
    views->addWidget(PreviewBox, 1);
    areaLayout->addLayout(views, 1);
    layout->addWidget(area, 1);
}

void TForm1::CreateDocumentPage(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel8 = std::make_unique<TPanel>(page, "");
    Panel15 = std::make_unique<TPanel>(Panel8->Widget(), "", false);
    MakeLeftColumn(*Panel8, *Panel15, 145);
    QWidget* column = Panel8->Widget();
    QWidget* bottom = Panel15->Widget();

    Edit5 = std::make_unique<TEdit>(bottom, BoxText::FileName, kDocumentMask);
    Edit5->Widget()->setGeometry(8, 4, 153, 24);
    // Takes the keyboard focus by a click only, so the Tab key passes over it. Button14 and
    // FitTextButton below are set the same way.
    Edit5->Widget()->setFocusPolicy(Qt::ClickFocus);
    FileListBox2 = std::make_unique<TFileListBox>(column, kDocumentMask, Edit5.get(), true);
    FileListBox2->FollowFolder();
    FileListBox2->Widget()->setFont(JapaneseFont(kMsPGothic, 12));
    ProgressBar1 = new QProgressBar(bottom);
    ProgressBar1->setGeometry(8, 30, 153, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Panel17 = std::make_unique<TPanel>(bottom, kInitialNamePanel);
    Panel17->Widget()->setGeometry(8, 48, 153, 17);
    Panel17->Widget()->setFont(JapaneseFont(kMsPGothic, 13));
    Panel17->SetOverflow(TPanel::Overflow::Shorten);
    Panel14 = std::make_unique<TPanel>(bottom, "");
    // This row is tightly packed: the size panel spans x = 8 to 70, the label starts at 73, and
    // the two buttons span 101 to 126 and 128 to 161, level with the right edge of the boxes
    // above. Widening one of them means moving the others.
    Panel14->Widget()->setGeometry(8, 68, 62, 21);
    Panel14->Widget()->setFont(JapaneseFont(kMsPGothic, 13));
    Panel14->SetOverflow(TPanel::Overflow::Shrink);  // a grid of 9999x9999 stays whole
    Label6 = MakeLabel(bottom, "Font", 73, 73);
    Label6->setFont(JapaneseFont(kMsPGothic, 13));
    Label6->adjustSize();  // to its own font, so it ends before the button
    Button14 = MakeButton(bottom, "12", 101, 68, 25, 21);
    Button14->setFocusPolicy(Qt::ClickFocus);
    FitTextButton = MakeButton(bottom, "全体", 128, 68, 33, 21);
    FitTextButton->setFont(JapaneseFont(kMsPGothic, 12));
    FitTextButton->setFocusPolicy(Qt::ClickFocus);
    Button13 = MakeButton(bottom, "更新(&R)", 8, 92, 73, 23);
    Button9 = MakeButton(bottom, "戻る(&B)", 88, 92, 73, 23);
    Button10 = MakeButton(bottom, "保存(&S)", 8, 118, 73, 23);
    Button11 = MakeButton(bottom, "印刷(&P)", 88, 118, 73, 23);
    column->layout()->addWidget(FileListBox2->Widget());
    column->layout()->addWidget(bottom);
    layout->addWidget(column);

    Memo1 = std::make_unique<TMemo>(page, kMsGothic, 12);
    layout->addWidget(Memo1->Widget(), 1);
    PopupMenu1 = new QMenu(Memo1->Widget());
    F1 = PopupMenu1->addAction(QStringLiteral("前残す(&F)"));
    R1 = PopupMenu1->addAction(QStringLiteral("後残す(&R)"));
    Save1 = PopupMenu1->addAction(QStringLiteral("保存(&S)"));
    A1 = PopupMenu1->addAction(QStringLiteral("新規保存(&A)"));
    PopupMenu1->addSeparator();
    U1 = PopupMenu1->addAction(QStringLiteral("元に戻す(&U)"));
    Y1 = PopupMenu1->addAction(QStringLiteral("やり直し(&Y)"));
    // The keys that run these items, shown beside them. Only shown: the keys themselves are
    // the window's Ctrl+S and the text area's Ctrl+Z and Ctrl+Y, and a shortcut of an item of
    // a menu that no widget holds never fires, so each key still runs its command once.
    for (const auto& [item, keys] : {std::pair {Save1, QKeySequence(Qt::CTRL | Qt::Key_S)},
                                     std::pair {U1, QKeySequence(QKeySequence::Undo)},
                                     std::pair {Y1, QKeySequence(Qt::CTRL | Qt::Key_Y)}}) {
        item->setShortcut(keys);
        item->setShortcutContext(Qt::WidgetShortcut);
        // Some platforms leave shortcuts out of context menus by default, so each item asks for
        // its own to be shown.
        item->setShortcutVisibleInContextMenu(true);
    }
    // The trims cut at lines the user shortened beforehand; the menu says how to mark them.
    PopupMenu1->setToolTipsVisible(true);
    F1->setToolTip(QStringLiteral("短くした最初の行の長さで各行の前を残します。先に1行を短くして印を付けてください。"));
    R1->setToolTip(QStringLiteral("短くした2行めの長さで各行の後ろを残します。先に2行を短くして印を付けてください。"));
    F1->setStatusTip(F1->toolTip());
    R1->setStatusTip(R1->toolTip());
    // With this policy the text area emits a signal instead of opening its built-in menu. The
    // signal gives a point within the widget while popup expects screen coordinates, hence the
    // mapping.
    Memo1->Widget()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Memo1->Widget(), &QWidget::customContextMenuRequested, Memo1->Widget(),
                     [this](const QPoint& at) { PopupMenu1->popup(Memo1->Widget()->mapToGlobal(at)); });
}

void TForm1::CreateTableEditorPage(QWidget* page)
{
    // This page and the next two have no layout: controls sit at fixed coordinates meant for the
    // window's first width, and those handed to KeepOnSide are tied to an edge. Image4, for
    // example, ends at 384 + 177 = 561, past the smallest window's 480, which is why
    // KeepNarrowPagesWhole runs once all pages exist.
    Panel3 = std::make_unique<TPanel>(page, "");
    Panel3->Widget()->setGeometry(0, 0, kClientWidth, 41);
    KeepOnSide(Panel3->Widget(), Side::Top);
    Panel3->Widget()->setFont(JapaneseFont(kMsGothic, 21));
    QWidget* top = Panel3->Widget();
    Label1 = MakeLabel(top, "濃度", 8, 10);
    Panel2 = std::make_unique<TPanel>(top, "");
    Panel2->Widget()->setGeometry(60, 8, 60, 25);
    Label2 = MakeLabel(top, "偏り", 136, 10);
    Panel4 = std::make_unique<TPanel>(top, "");
    Panel4->Widget()->setGeometry(188, 8, 60, 25);
    Edit3 = std::make_unique<TEdit>(top, BoxText::ShiftJis, "Edit3");
    Edit3->Widget()->setGeometry(260, 8, 300, 27);

    Edit4 = std::make_unique<TEdit>(page, BoxText::ShiftJis, "Edit4");
    Edit4->Widget()->setGeometry(8, 48, 364, 26);
    Edit4->Widget()->setFont(JapaneseFont(kMsGothic, 16));
    Image2 = std::make_unique<TImage>(page, 180, 55);
    Image2->Widget()->move(8, 84);
    Edit1 = std::make_unique<TEdit>(page, BoxText::ShiftJis, "Edit1");
    Edit1->Widget()->setGeometry(8, 150, 60, 31);
    Edit1->Widget()->setFont(JapaneseFont(kMsPGothic, 21));
    // Disabled because it only displays the character picked from Edit4 by SpinEdit1; the user
    // does not type into it.
    Edit1->SetEnabled(false);
    SpinEdit1 = std::make_unique<TSpinEdit>(page, 1, 100, 1);
    SpinEdit1->Widget()->setGeometry(76, 154, 57, 24);
    Label3 = MakeLabel(page, "個めの漢字", 140, 158);
    Button15 = MakeButton(page, "貼付(&P)", 8, 192, 75, 25);
    Button6 = MakeButton(page, "追加(&A)", 92, 192, 75, 25);
    Button8 = MakeButton(page, "保存(&S)", 176, 192, 75, 25);
    Image4 = std::make_unique<TImage>(page, 177, 169);
    Image4->Widget()->move(384, 48);
    Button1 = MakeButton(page, "Button1", 8, 230, 75, 25);
    Button1->hide();
    Panel5 = std::make_unique<TPanel>(page, "Panel5");
    Panel5->Widget()->setGeometry(92, 230, 75, 25);
    Panel5->Widget()->hide();
}

void TForm1::CreateSettingsPage(QWidget* page)
{
    Panel12 = std::make_unique<TPanel>(page, "プログラムの設定");
    Panel12->Widget()->setGeometry(8, 8, 185, 25);
    Label5 = MakeLabel(page, "使用する漢字セット", 16, 48);
    ComboBox1 = std::make_unique<TComboBox>(page, "ComboBox1");
    ComboBox1->Widget()->setGeometry(16, 68, 240, 26);
    // In the radio groups of this page the position of a caption is the choice's number, counted
    // from 0, and the rest of the program goes by that number. Reordering the captions would
    // change what an existing setting means.
    RadioGroup1 = std::make_unique<TRadioGroup>(page, "文字データの保存", std::vector<const char*> {"保存しない", "保存する"}, 0);
    RadioGroup1->Widget()->setGeometry(16, 104, 185, 81);
    RadioGroup2 = std::make_unique<TRadioGroup>(page, "文字数の調整", std::vector<const char*> {"自動調整", "しない"}, 0);
    RadioGroup2->Widget()->setGeometry(216, 104, 185, 81);
    RadioGroup3 = std::make_unique<TRadioGroup>(page, "文字の選び方", std::vector<const char*> {"標準", "精密"}, 0);
    RadioGroup3->Widget()->setGeometry(416, 104, 137, 81);
    RadioGroup4 = std::make_unique<TRadioGroup>(page, "濃淡の幅", std::vector<const char*> {"表のまま", "最大"}, 0);
    RadioGroup4->Widget()->setGeometry(416, 192, 137, 81);
    BoldArtBox = new QCheckBox(QStringLiteral("太字で描く"), page);
    BoldArtBox->setGeometry(216, 200, 185, 27);
    Button7 = MakeButton(page, "設定の更新", 16, 200, 113, 27);
    Panel13 = std::make_unique<TPanel>(page, "");
    Panel13->Widget()->setGeometry(300, 8, 260, 25);
    // The caption is the fixed version line; the program's own version shows on hovering it.
    Panel13->Widget()->setToolTip(QStringLiteral("Tessarune %1").arg(QString::fromLatin1(ProgramVersion())));
    Panel11 = std::make_unique<TPanel>(page, "");
    // The band ends at 348 + 25 = 373, just within the 375 pixels left above a bottom row of 25 in
    // a window 400 high.
    Panel11->Widget()->setGeometry(0, 348, kClientWidth, 25);
    KeepOnSide(Panel11->Widget(), Side::Bottom);
    // Unlike the picture and document lists, this one is given no name box, so the null pointer is
    // intended.
    FileListBox3 = std::make_unique<TFileListBox>(page, "*.dll", nullptr, false);
    FileListBox3->Widget()->hide();
}

void TForm1::CreateTableBuildingPage(QWidget* page)
{
    Panel9 = std::make_unique<TPanel>(page, "新たな「漢字の濃淡ファイル」作成");
    Panel9->Widget()->setGeometry(8, 8, 370, 25);
    Label4 = MakeLabel(page, "FileName", 16, 46);
    Edit7 = std::make_unique<TEdit>(page, BoxText::FileName, "Edit7");
    Edit7->Widget()->setGeometry(96, 42, 200, 26);
    Button16 = MakeButton(page, "現在のファイルのクリア", 16, 76, 200, 27);
    Edit6 = std::make_unique<TEdit>(page, BoxText::ShiftJis, "Edit6");
    Edit6->Widget()->setGeometry(16, 110, 540, 26);
    // The last argument is the gap at the right edge: 570 - 16 - 540 = 14 pixels. It is derived
    // from the same numbers as the geometry above, so the two lines have to change together.
    KeepOnSide(Edit6->Widget(), Side::LeftAndRight, kClientWidth - 16 - 540);
    Button17 = MakeButton(page, "分類", 16, 144, 75, 27);
    Button18 = MakeButton(page, "保存", 100, 144, 75, 27);
    DarkTableBox = new QCheckBox(QStringLiteral("濃い記号も加える"), page);
    DarkTableBox->setGeometry(190, 144, 145, 27);
    // Both boxes end before x = 465, so the row stays whole in the smallest window.
    BoldTableBox = new QCheckBox(QStringLiteral("太字で測る"), page);
    BoldTableBox->setGeometry(345, 144, 120, 27);
    Panel10 = std::make_unique<TPanel>(page, "「半角ファイル」作成");
    Panel10->Widget()->setGeometry(8, 190, 370, 25);
    Button3 = MakeButton(page, "英数記号", 16, 222, 90, 27);
    Button4 = MakeButton(page, "片仮名", 116, 222, 90, 27);
}
