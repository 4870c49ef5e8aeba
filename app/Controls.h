#pragma once

// Stand-ins for the window library's controls, each a thin owner of a Qt widget with the
// platform behaviour the handlers rely on. How a change reaches a control's handler (by code:
// once, at once, only when the value differs; by the user: as its own event) is ControlChange
// (app/ControlChange.h). The document's text area, TMemo, is in app/Memo.h.

#include "app/ControlChange.h"
#include "platform/QtText.h"

#include <QFont>
#include <QImage>
#include <QSpinBox>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFileSystemWatcher;
class QTimer;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QWidget;

// A font asked for by its Japanese name ("ＭＳ Ｐゴシック") at a character height in pixels;
// the family is the substitute that draws it.
QFont JapaneseFont(const char* requestedName, int pixelHeight);

// What the bytes of a text box are: Shift-JIS text (entry boxes, cells), or a file name in
// the file system's own encoding (UTF-8), which is never forced through Shift-JIS.
enum class BoxText { ShiftJis, FileName };

class TEdit {
public:
    TEdit(QWidget* parent, BoxText kind, const std::string& initialText);
    QLineEdit* Widget() const { return m_widget; }
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text);
    // Puts the text back as it was without running OnChange (an answer of キャンセル, an undo).
    void RestoreText(const std::string& text);
    // Selects the whole text and pastes the clipboard's text over it, as the user's paste
    // does; nothing changes when the clipboard holds no text.
    void PasteOverAll();
    void SetEnabled(bool enabled);
    bool Enabled() const;
    std::function<void()> OnChange;

private:
    std::string FromWidget() const;
    void ShowText();
    QLineEdit* m_widget;
    BoxText m_kind;
    std::string m_text;
    ControlChange m_change{OnChange};
};

// The integer spin box: its text is the truth; reading a text that is not an integer gives
// the minimum; writing limits to the bounds except when minimum equals maximum; setting a
// bound never touches the value; the arrows write the value read plus or minus 1; leaving
// the box writes a typed value again, and so limits it.
class TSpinEdit {
public:
    TSpinEdit(QWidget* parent, int minValue, int maxValue, int value);
    QWidget* Widget() const { return m_container; }
    QLineEdit* Editor() const { return m_edit; }
    int Value() const;
    // The value as writing it would limit it: what the box shows once it loses the focus.
    int LimitedValue() const;
    void SetValue(int value);
    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    void SetMinValue(int value) { m_min = value; }
    void SetMaxValue(int value) { m_max = value; }
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text);
    void SetEnabled(bool enabled);
    bool Enabled() const;
    // The user's arrow button or Up/Down key (each its own event in the window).
    void StepBy(int delta);
    // The box loses the focus.
    void Leave();
    std::function<void()> OnChange;

private:
    void UserEdited();
    QWidget* m_container;
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min;
    int m_max;
    std::string m_text;
    ControlChange m_change{OnChange};
};

// A file list over the folder that was current when it was created (or the one it was moved
// to). Choosing an entry writes its name into the linked name box; when no entry is chosen the
// box receives the mask.
class TFileListBox {
public:
    // readNow: read the folder at once (a visible list) or when the items are first asked for.
    TFileListBox(QWidget* parent, const std::string& mask, TEdit* fileEdit, bool readNow);
    QListWidget* Widget() const { return m_widget; }
    const std::string& Mask() const { return m_mask; }
    const std::vector<std::string>& Items();
    int ItemIndex() const;
    // Chooses an entry (-1: none) as the user's click does, and updates the name box.
    void SetItemIndex(int index);
    // Re-reads the folder: makes it current again, lists it, chooses nothing.
    void Update();
    // Chooses the entry of that name, or none when no entry has it, without writing the name
    // box (which is put back by the caller).
    void RestoreChoice(const std::string& name);
    // From now on the list follows its folder: a file added, removed or renamed there shows at
    // once, with the chosen entry kept (and the name box untouched).
    void FollowFolder();
    // Reads the folder again keeping the chosen entry when it is still there.
    void Reread();
    // Lists the folder's files that match another mask, keeping the chosen entry when it is
    // still listed. A name box holding the old mask (nothing chosen) is given the new one
    // without its OnChange; a chosen entry that is no longer listed leaves the name box as it
    // is, as a name typed there would.
    void ChangeMask(const std::string& mask);
    // Lists another folder (absolute), none chosen, followed as the one before when the list
    // followed its folder; the name box is left as it is.
    void ChangeFolder(const std::string& folder);
    // Leaves names out of the list: given the names the mask matched in the folder, gives the
    // ones to show (in their order). Empty: all of them.
    std::function<std::vector<std::string>(const std::string& folder, std::vector<std::string> names)> Sift;

private:
    std::vector<std::string> Listed() const;
    void Read();
    // Lists these names, none chosen, with the widget's own change signals ignored.
    void ShowItems(std::vector<std::string> items);
    void Changed();
    QListWidget* m_widget;
    std::string m_mask;
    std::string m_folder;
    TEdit* m_fileEdit;
    std::vector<std::string> m_items;
    bool m_read = false;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_rereadSoon = nullptr;
    // Choosing an entry (by the user: as its own event) writes the name box.
    std::function<void()> m_chosen = [this]() { Changed(); };
    ControlChange m_change{m_chosen};
};

// A choice group: the index is any integer clamped to -1 .. item count - 1; -1 selects none.
class TRadioGroup {
public:
    TRadioGroup(QWidget* parent, const char* caption, const std::vector<const char*>& items, int index);
    QGroupBox* Widget() const { return m_box; }
    int ItemIndex() const { return m_index; }
    void SetItemIndex(int index);

private:
    QGroupBox* m_box;
    std::vector<QRadioButton*> m_buttons;
    int m_index = -1;
};

// A spin box whose arrow buttons and Up and Down keys (and the wheel) run OnStep with the
// steps asked for (+1 up, -1 down) instead of adding them to the value; typing is its own.
class StepSpinBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override;
    std::function<void(int steps)> OnStep;
};

// A display panel with a caption (UTF-8).
class TPanel {
public:
    TPanel(QWidget* parent, const std::string& caption, bool bevel = true);
    QLabel* Widget() const { return m_label; }
    std::string Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    // How a caption wider than the panel is shown: cut off at the edges (as it always was), in
    // a smaller font down to `smallestPixels` so that it stays whole (numbers), or shortened
    // with "…" in the middle (names); the whole caption is then the tooltip. Applies to the
    // font the panel has when this is called and to every caption from then on.
    enum class Overflow { Cut, Shrink, Shorten };
    void SetOverflow(Overflow overflow, int smallestPixels = 8);

private:
    void ShowCaption();
    QLabel* m_label;
    std::string m_caption;
    Overflow m_overflow = Overflow::Cut;
    int m_smallestPixels = 8;
    QFont m_font;
};

// The editable combo box of the settings page: its text and an unsorted drop-down list.
class TComboBox {
public:
    TComboBox(QWidget* parent, const std::string& text);
    QComboBox* Widget() const { return m_widget; }
    std::string Text() const;
    void SetText(const std::string& text);
    void AddItem(const std::string& item);
    void ClearItems();
    std::vector<std::string> Items() const;

private:
    QComboBox* m_widget;
};

// The tab strip: selecting a different tab runs OnChange (by code: directly).
class TTabSet {
public:
    TTabSet(QWidget* parent, const std::vector<const char*>& tabs);
    QTabBar* Widget() const { return m_bar; }
    int TabIndex() const;
    void SetTabIndex(int index);
    std::function<void()> OnChange;

private:
    QTabBar* m_bar;
    ControlChange m_change{OnChange};
};

// A picture view: a label sized to its picture (when the picture is above 0 x 0).
class TImage {
public:
    TImage(QWidget* parent, int width, int height);
    ~TImage();
    QLabel* Widget() const { return m_label; }
    // The view's size in picture pixels, whatever it is shown at.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetSize(int width, int height);
    // Shows the picture, resizing the view to it when autoSize is set.
    void SetPicture(const QImage& picture, bool autoSize);
    const QImage& Picture() const { return m_picture; }
    // Shows the view at this many screen pixels a picture pixel (1: as it is), the picture
    // smoothly scaled; Width and Height stay in picture pixels.
    void SetScale(double scale);
    double Scale() const { return m_scale; }

private:
    void Resize();
    QLabel* m_label;
    QImage m_picture;
    int m_width;
    int m_height;
    double m_scale = 1.0;
};
