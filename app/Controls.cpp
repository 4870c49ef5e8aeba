/*
 * Builds the Qt widgets behind the program's controls and keeps their stored state in step with
 * what the widgets show. Where a control owns a ControlChange, writes by code go through
 * ChangeWidget or SetByCode, which mutes the widget's own signals, while user actions arrive
 * through Qt signals and run the handler as a separate event. The edit and spin boxes hold their
 * text themselves, whereas the file list pairs a vector of names with the widget's rows and passes
 * the chosen name to a linked TEdit. The panel and picture view work out what to draw from a
 * stored caption or image. The Qt connections and filters capture the control's address, so a
 * control must stay in place while its widget can still send events.
 */
#include "app/Controls.h"

#include "app/Dialogs.h"
#include "platform/Files.h"
#include "platform/FontSubstitution.h"
#include "platform/IntText.h"
#include "platform/ShiftJis.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <unistd.h>

QFont JapaneseFont(const char* requestedName, int pixelHeight)
{
    QFont font(ToQString(SubstituteFontFamily(requestedName)));
    // Pixels, not points, keep the character height independent of the screen's resolution
    // setting.
    font.setPixelSize(pixelHeight);
    return font;
}

// ---- TEdit

TEdit::TEdit(QWidget* parent, BoxText kind, const std::string& initialText)
    : m_widget(new QLineEdit(parent)), m_kind(kind), m_text(initialText)
{
    // The platform's edit boxes take text of any length; Qt's default stops at 32,767.
    m_widget->setMaxLength(std::numeric_limits<int>::max());
    // Shown through ChangeWidget and not SetText, because m_text already equals the initial text
    // and SetText would return without showing it.
    m_change.ChangeWidget([this]() { ShowText(); });
    // textEdited is not emitted by setText, so only edits made in the widget reach TakeFromUser.
    QObject::connect(m_widget, &QLineEdit::textEdited, m_widget, [this]() { m_change.TakeFromUser(m_text, FromWidget()); });
}

// Gives the widget's text in the encoding m_text uses for this kind of box, so that the two can be
// compared byte for byte. File names stay UTF-8.
std::string TEdit::FromWidget() const
{
    const std::string utf8 = ToUtf8(m_widget->text());
    return m_kind == BoxText::ShiftJis ? Utf8ToSjis(utf8) : utf8;
}

void TEdit::ShowText()
{
    m_widget->setText(ToQString(m_kind == BoxText::ShiftJis ? SjisToUtf8(m_text) : m_text));
}

void TEdit::SetText(const std::string& text)
{
    m_change.SetByCode(m_text, text, [this]() { ShowText(); });
}

// Writes m_text directly and mutes the widget, so OnChange does not run even when the text
// differs. Use SetText when the handler should react.
void TEdit::RestoreText(const std::string& text)
{
    m_text = text;
    m_change.ChangeWidget([this]() { ShowText(); });
}

void TEdit::PasteOverAll()
{
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty()) {
        return;
    }
    // The paste is muted so that it does not count as a user edit. TakeByCode then runs OnChange
    // at once, and an error reaches the caller of PasteOverAll.
    m_change.ChangeWidget([this]() {
        m_widget->selectAll();
        m_widget->paste();
    });
    // Read back from the widget rather than from the clipboard, because the line edit may alter
    // what it accepts, line breaks for example.
    m_change.TakeByCode(m_text, FromWidget());
}

void TEdit::SetEnabled(bool enabled)
{
    m_widget->setEnabled(enabled);
}

bool TEdit::Enabled() const
{
    return m_widget->isEnabled();
}

// ---- TSpinEdit

namespace {

// Forwards the editor's Up/Down keys and its loss of focus to the spin box.
class SpinKeyFilter : public QObject {
public:
    SpinKeyFilter(QObject* parent, TSpinEdit* spin) : QObject(parent), m_spin(spin) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                RunEvent([this, key]() { m_spin->StepBy(key == Qt::Key_Up ? 1 : -1); });
                // The key is consumed here, so the line edit does not act on it as well. Focus
                // loss, in contrast, is passed on below, because the editor needs it for its own
                // cursor and selection.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            RunEvent([this]() { m_spin->Leave(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TSpinEdit* m_spin;
};

}  // namespace

// The starting value is stored as given, without limiting. With bounds 0 to 10 and a value of 50
// the box shows 50 until it is stepped or loses the focus, and then becomes 10.
TSpinEdit::TSpinEdit(QWidget* parent, int minValue, int maxValue, int value)
    : m_container(new QWidget(parent)),
      m_edit(new QLineEdit(m_container)),
      m_up(new QToolButton(m_container)),
      m_down(new QToolButton(m_container)),
      m_min(minValue),
      m_max(maxValue),
      m_text(IntToStr(value))
{
    auto* layout = new QHBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* arrows = new QVBoxLayout();
    arrows->setSpacing(0);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setFixedWidth(16);
    m_down->setFixedWidth(16);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    layout->addWidget(m_edit, 1);
    layout->addLayout(arrows);
    m_edit->setText(ToQString(m_text));
    // Typing and pasting take only digits after an optional sign; text set by code is not
    // checked, so a value set by a handler shows as it is.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?[0-9]*")), m_edit));
    // The filter is a child of the editor and is deleted with it, but it keeps a plain pointer to
    // this spin box.
    m_edit->installEventFilter(new SpinKeyFilter(m_edit, this));
    QObject::connect(m_edit, &QLineEdit::textEdited, m_edit, [this]() { UserEdited(); });
    QObject::connect(m_up, &QToolButton::clicked, m_up, [this]() { RunEvent([this]() { StepBy(1); }); });
    QObject::connect(m_down, &QToolButton::clicked, m_down, [this]() { RunEvent([this]() { StepBy(-1); }); });
}

void TSpinEdit::UserEdited()
{
    m_change.TakeFromUser(m_text, ToUtf8(m_edit->text()));
}

// Parses the text on every call, and the result may lie outside the bounds while the user is
// typing. A text that TryStrToInt rejects reads as m_min.
int TSpinEdit::Value() const
{
    int value = 0;
    return TryStrToInt(m_text, value) ? value : m_min;
}

int TSpinEdit::LimitedValue() const
{
    const int value = Value();
    // Equal bounds mean no limit at all, so 0 and 0 let a value of 500 through. SetValue and Leave
    // follow the same rule.
    if (m_min != m_max) {
        if (value < m_min) {
            return m_min;
        }
        if (value > m_max) {
            return m_max;
        }
    }
    return value;
}

void TSpinEdit::SetValue(int value)
{
    if (m_min != m_max) {
        if (value < m_min) {
            value = m_min;
        } else if (value > m_max) {
            value = m_max;
        }
    }
    SetText(IntToStr(value));
}

void TSpinEdit::SetText(const std::string& text)
{
    m_change.SetByCode(m_text, text, [this, &text]() { m_edit->setText(ToQString(text)); });
}

void TSpinEdit::SetEnabled(bool enabled)
{
    m_container->setEnabled(enabled);
}

bool TSpinEdit::Enabled() const
{
    return m_container->isEnabled();
}

// Steps from the value read, then lets SetValue limit the result. At 10 with a maximum of 10, a
// step up asks for 11, gets 10 again and runs no handler; from a typed 50 a step down asks for 49
// and also lands on 10.
void TSpinEdit::StepBy(int delta)
{
    SetValue(Value() + delta);
}

// Rewrites the text only when the value is out of bounds. A number within them keeps the exact
// text typed, and so does a text that is not an integer, since it reads as m_min.
void TSpinEdit::Leave()
{
    const int value = Value();
    if (m_min != m_max && (value < m_min || value > m_max)) {
        SetValue(value);
    }
}

// ---- TFileListBox

TFileListBox::TFileListBox(QWidget* parent, const std::string& mask, TEdit* fileEdit, bool readNow)
    : m_widget(new QListWidget(parent)),
      m_mask(mask),
      m_folder(std::filesystem::current_path().string()),
      m_fileEdit(fileEdit)
{
    // The chosen entry is the selected one, not Qt's current row: Qt makes the first row
    // current (without selecting it) whenever the list gets the focus from the keyboard or a
    // page switch, and that must never open or load anything. A click, the arrow keys and a
    // typed name select; Enter chooses the entry that has the focus.
    m_widget->setSelectionMode(QAbstractItemView::SingleSelection);
    // Covers selections made in the widget; those made by code are muted and report through RunNow
    // instead. Either way the handler is m_chosen, which calls Changed.
    QObject::connect(m_widget, &QListWidget::itemSelectionChanged, m_widget, [this]() { m_change.RunAsEvent(); });
    // Enter on a row that has the focus but is not selected selects it here, and the resulting
    // selection signal then runs the handler. For a row already selected nothing more happens.
    QObject::connect(m_widget, &QListWidget::activated, m_widget, [this](const QModelIndex& index) {
        if (index.isValid() && ItemIndex() != index.row()) {
            m_widget->setCurrentRow(index.row(), QItemSelectionModel::ClearAndSelect);
        }
    });
    // Sift cannot have been assigned yet, so a read made here lists every name the mask matches.
    if (readNow) {
        Read();
    }
}

std::vector<std::string> TFileListBox::Listed() const
{
    std::vector<std::string> names = ListFilesByMask(m_folder, m_mask);
    return Sift ? Sift(m_folder, std::move(names)) : names;
}

void TFileListBox::Read()
{
    ShowItems(Listed());
}

// Replaces names and rows together. Row i of the widget must stay m_items[i], because ItemIndex
// results are used directly as indexes into m_items.
void TFileListBox::ShowItems(std::vector<std::string> items)
{
    m_items = std::move(items);
    m_read = true;
    // Clearing the rows drops the selection. Unmuted, that would run Changed and write the mask
    // into the name box.
    m_change.ChangeWidget([this]() {
        m_widget->clear();
        for (const auto& item : m_items) {
            m_widget->addItem(ToQString(item));
        }
        m_widget->setCurrentRow(-1);
    });
}

const std::vector<std::string>& TFileListBox::Items()
{
    if (!m_read) {
        Read();
    }
    return m_items;
}

int TFileListBox::ItemIndex() const
{
    const QList<QListWidgetItem*> selected = m_widget->selectedItems();
    return selected.isEmpty() ? -1 : m_widget->row(selected.front());
}

// Out-of-range indexes and the entry already chosen are ignored, so the handler runs only for a
// real change. The bound is m_items, which is empty until the folder has been read.
void TFileListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= static_cast<int>(m_items.size()) || index == ItemIndex()) {
        return;
    }
    m_change.ChangeWidget([this, index]() {
        if (index < 0) {
            m_widget->clearSelection();
        } else {
            m_widget->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
    });
    m_change.RunNow();
}

// Writes through SetText, so the name box's own OnChange runs, but only when the name or mask
// differs from what the box holds.
void TFileListBox::Changed()
{
    if (m_fileEdit == nullptr) {
        return;
    }
    const int index = ItemIndex();
    m_fileEdit->SetText(index >= 0 ? m_items[static_cast<size_t>(index)] : m_mask);
}

// Looks the name up in m_items by exact comparison. A name that is not found clears the choice,
// and no handler runs in either case.
void TFileListBox::RestoreChoice(const std::string& name)
{
    const auto found = std::find(m_items.begin(), m_items.end(), name);
    const int index = found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
    if (index == ItemIndex()) {
        return;
    }
    m_change.ChangeWidget([this, index]() {
        if (index < 0) {
            m_widget->clearSelection();
            m_widget->setCurrentRow(-1);
        } else {
            m_widget->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
    });
}

// May be called again without effect. The watcher and timer are created together and belong to the
// widget, so a watcher that is not null means the timer exists too.
void TFileListBox::FollowFolder()
{
    if (m_watcher != nullptr) {
        return;
    }
    m_watcher = new QFileSystemWatcher(m_widget);
    m_watcher->addPath(ToQString(m_folder));
    // A save writes a temporary file and renames it: the changes of one save come together.
    m_rereadSoon = new QTimer(m_widget);
    m_rereadSoon->setSingleShot(true);
    m_rereadSoon->setInterval(50);
    QObject::connect(m_rereadSoon, &QTimer::timeout, m_widget, [this]() { Reread(); });
    // Each start begins the 50 ms again. Signals at 0, 20 and 40 ms therefore lead to one Reread
    // at about 90 ms.
    QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_widget, [this]() { m_rereadSoon->start(); });
}

void TFileListBox::Reread()
{
    const int index = ItemIndex();
    // The choice is remembered by name because its row can move: with a, b, c listed and b chosen,
    // removing a takes b from row 1 to row 0. The copy is needed since ShowItems replaces m_items.
    const std::string chosen = index >= 0 ? m_items[static_cast<size_t>(index)] : std::string();
    std::vector<std::string> items = Listed();
    // An unchanged list is left alone, which keeps its selection and scroll position undisturbed.
    if (items == m_items) {
        return;
    }
    const int top = m_widget->verticalScrollBar()->value();
    ShowItems(std::move(items));
    if (!chosen.empty()) {
        RestoreChoice(chosen);
    }
    // Restored last, because refilling the list and selecting a row can both scroll it.
    m_widget->verticalScrollBar()->setValue(top);
}

void TFileListBox::ChangeMask(const std::string& mask)
{
    if (mask == m_mask) {
        return;
    }
    // Must come before m_mask is replaced, since the old mask is how a box with nothing chosen is
    // recognised.
    if (m_fileEdit != nullptr && m_fileEdit->Text() == m_mask) {
        m_fileEdit->RestoreText(mask);
    }
    m_mask = mask;
    // A list that has not been read yet stays unread and uses the new mask when Items first asks
    // for it.
    if (m_read) {
        Reread();
    }
}

void TFileListBox::ChangeFolder(const std::string& folder)
{
    if (m_watcher != nullptr) {
        const QStringList watched = m_watcher->directories();
        // Qt stops watching a directory that has been deleted, so there may be no path left to
        // remove.
        if (!watched.isEmpty()) {
            m_watcher->removePaths(watched);
        }
        // A reread still pending was asked for by the old folder, and the Read below already lists
        // the new one.
        m_rereadSoon->stop();
        m_watcher->addPath(ToQString(folder));
    }
    m_folder = folder;
    Read();
}

void TFileListBox::Update()
{
    // Re-reading returns to the list's folder as the platform's list does (the working folder
    // is changed only through all the lists together).
    if (::chdir(m_folder.c_str()) != 0) {
        // The folder is gone: the list reads as empty below.
    }
    Read();
    // Read mutes the widget's signals, so the name box is brought up to date here. Nothing is
    // chosen at this point, so it receives the mask.
    Changed();
}

// ---- TRadioGroup

TRadioGroup::TRadioGroup(QWidget* parent, const char* caption, const std::vector<const char*>& items, int index)
    : m_box(new QGroupBox(ToQString(caption), parent))
{
    auto* layout = new QVBoxLayout(m_box);
    for (const char* item : items) {
        auto* button = new QRadioButton(ToQString(item), m_box);
        // Qt's own exclusive mode would not let the last checked button be cleared, which index -1
        // needs. SetItemIndex does the exclusion instead.
        button->setAutoExclusive(false);
        layout->addWidget(button);
        const int buttonIndex = static_cast<int>(m_buttons.size());
        // A click on the checked button unchecks it first, and SetItemIndex checks it again.
        // setChecked does not emit clicked, so this cannot call itself.
        QObject::connect(button, &QRadioButton::clicked, button, [this, buttonIndex]() { SetItemIndex(buttonIndex); });
        m_buttons.push_back(button);
    }
    SetItemIndex(index);
}

// With 3 buttons an index of 7 becomes 2 and -5 becomes -1. With no buttons every index ends as
// -1.
void TRadioGroup::SetItemIndex(int index)
{
    const int count = static_cast<int>(m_buttons.size());
    if (index < -1) {
        index = -1;
    } else if (index > count - 1) {
        index = count - 1;
    }
    m_index = index;
    for (int i = 0; i < count; ++i) {
        m_buttons[static_cast<size_t>(i)]->setChecked(i == index);
    }
}

// ---- StepSpinBox

void StepSpinBox::stepBy(int steps)
{
    if (OnStep) {
        OnStep(steps);
    } else {
        QSpinBox::stepBy(steps);
    }
}

// ---- TPanel

TPanel::TPanel(QWidget* parent, const std::string& caption, bool bevel) : m_label(new QLabel(parent))
{
    m_label->setAlignment(Qt::AlignCenter);
    if (bevel) {
        m_label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    }
    SetCaption(caption);
}

void TPanel::SetCaption(const std::string& caption)
{
    m_caption = caption;
    ShowCaption();
}

void TPanel::SetOverflow(Overflow overflow, int smallestPixels)
{
    m_overflow = overflow;
    m_smallestPixels = smallestPixels;
    // Kept as the full-size font. ShowCaption starts from it each time, so a short caption after a
    // long one is drawn large again.
    m_font = m_label->font();
    ShowCaption();
}

void TPanel::ShowCaption()
{
    const QString text = ToQString(m_caption);
    if (m_overflow == Overflow::Cut) {
        m_label->setText(text);
        return;
    }
    // The width is read at the time of the call, so the panel should have its size before the
    // caption is set.
    const int room = std::max(1, m_label->contentsRect().width() - 2);
    QFont font = m_font;
    bool fits = QFontMetrics(font).horizontalAdvance(text) <= room;
    // pixelSize is -1 for a font sized in points; such a font is not shrunk and the caption is
    // shortened instead.
    if (!fits && m_overflow == Overflow::Shrink && font.pixelSize() > 0) {
        // From 12 pixels with a smallest size of 8 this tries 11, 10, 9 and 8 and stops at the
        // first that fits. If none does, the caption is shortened at the last size tried.
        for (int pixels = font.pixelSize() - 1; pixels >= m_smallestPixels && !fits; --pixels) {
            font.setPixelSize(pixels);
            fits = QFontMetrics(font).horizontalAdvance(text) <= room;
        }
    }
    m_label->setFont(font);
    m_label->setToolTip(fits ? QString() : text);
    m_label->setText(fits ? text : QFontMetrics(font).elidedText(text, Qt::ElideMiddle, room));
}

// ---- TComboBox

TComboBox::TComboBox(QWidget* parent, const std::string& text) : m_widget(new QComboBox(parent))
{
    m_widget->setEditable(true);
    // Keeps Enter from adding the typed text to the drop-down list, which AddItem and ClearItems
    // alone manage.
    m_widget->setInsertPolicy(QComboBox::NoInsert);
    SetText(text);
}

std::string TComboBox::Text() const
{
    return ToUtf8(m_widget->currentText());
}

void TComboBox::SetText(const std::string& text)
{
    m_widget->setEditText(ToQString(text));
}

void TComboBox::AddItem(const std::string& item)
{
    // Qt makes the first item added to an empty list current and puts it into the edit field, so
    // the text is saved and written back. ClearItems does the same because clear empties the
    // field.
    const QString text = m_widget->currentText();
    m_widget->addItem(ToQString(item));
    m_widget->setEditText(text);
}

void TComboBox::ClearItems()
{
    const QString text = m_widget->currentText();
    m_widget->clear();
    m_widget->setEditText(text);
}

std::vector<std::string> TComboBox::Items() const
{
    std::vector<std::string> items;
    for (int i = 0; i < m_widget->count(); ++i) {
        items.push_back(ToUtf8(m_widget->itemText(i)));
    }
    return items;
}

// ---- TTabSet

TTabSet::TTabSet(QWidget* parent, const std::vector<const char*>& tabs) : m_bar(new QTabBar(parent))
{
    m_bar->setShape(QTabBar::RoundedSouth);
    m_bar->setExpanding(false);
    for (const char* tab : tabs) {
        m_bar->addTab(ToQString(tab));
    }
    // Connected after the tabs are added, because the first one becomes current and would
    // otherwise run the handler during construction.
    QObject::connect(m_bar, &QTabBar::currentChanged, m_bar, [this](int) { m_change.RunAsEvent(); });
}

int TTabSet::TabIndex() const
{
    return m_bar->currentIndex();
}

void TTabSet::SetTabIndex(int index)
{
    if (index == TabIndex() || index < -1 || index >= m_bar->count()) {
        return;
    }
    m_change.ChangeWidget([this, index]() { m_bar->setCurrentIndex(index); });
    // The signal from the change above is ignored, so this is the handler's single run, and its
    // errors reach the caller.
    m_change.RunNow();
}

// ---- TImage

namespace {

// A label that paints the picture it shares with its TImage, the part being repainted only,
// instead of holding a converted copy of it as a pixmap: a 6000 x 4000 photo would take
// another 96 MB as a pixmap.
class PictureLabel : public QLabel {
public:
    PictureLabel(QWidget* parent, const QImage& picture, const double& scale)
        : QLabel(parent), m_picture(picture), m_scale(scale)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (m_picture.isNull()) {
            return;
        }
        QPainter painter(this);
        if (m_scale == 1.0) {
            // Only the overlap of the repainted area and the picture is copied, pixel for pixel.
            const QRect part = event->rect() & QRect(QPoint(0, 0), m_picture.size());
            painter.drawImage(part.topLeft(), m_picture, part);
            return;
        }
        // Scaled down once per picture and size, averaging the pixels each screen pixel
        // covers (drawn scaled each time, a large photo would shimmer); scaled up, smoothly.
        const QSize shown(std::max(1, static_cast<int>(m_picture.width() * m_scale + 0.5)),
                          std::max(1, static_cast<int>(m_picture.height() * m_scale + 0.5)));
        // The reduced copy is rebuilt when the shown size or the picture's cacheKey changes, and
        // other repaints reuse it. For example, 1001 pixels at 0.5 give 501, and 3 pixels at 0.1
        // would round to 0 but are kept at 1.
        if (m_scale < 1.0) {
            if (m_scaled.size() != shown || m_scaledFrom != m_picture.cacheKey()) {
                m_scaled = m_picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_scaledFrom = m_picture.cacheKey();
            }
            const QRect part = event->rect() & QRect(QPoint(0, 0), shown);
            painter.drawImage(part.topLeft(), m_scaled, part);
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), shown), m_picture);
    }

private:
    // References to the TImage's own members: a new picture or scale is seen at the next repaint
    // without being passed on.
    const QImage& m_picture;
    const double& m_scale;
    mutable QImage m_scaled;
    qint64 m_scaledFrom = 0;
};

}  // namespace

TImage::TImage(QWidget* parent, int width, int height)
    : m_label(new PictureLabel(parent, m_picture, m_scale)), m_width(width), m_height(height)
{
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->resize(width, height);
}

TImage::~TImage() = default;

void TImage::Resize()
{
    // Uses the same rounding as the painting, so a view of the picture's size fits it exactly: 200
    // x 150 at 0.5 becomes 100 x 75.
    m_label->resize(std::max(1, static_cast<int>(m_width * m_scale + 0.5)), std::max(1, static_cast<int>(m_height * m_scale + 0.5)));
}

void TImage::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    Resize();
}

void TImage::SetScale(double scale)
{
    if (scale == m_scale) {
        return;
    }
    m_scale = scale;
    Resize();
    // Asked for explicitly because a small change of scale can round to the same label size, and
    // resize alone would then repaint nothing.
    m_label->update();
}

void TImage::SetPicture(const QImage& picture, bool autoSize)
{
    m_picture = picture;
    m_label->update();
    // An empty picture leaves the view at its previous size.
    if (autoSize && picture.width() > 0 && picture.height() > 0) {
        SetSize(picture.width(), picture.height());
    }
}
