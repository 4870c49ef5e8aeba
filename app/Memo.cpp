/*
 * Keeps a text document and the view that edits it in step, and tells the owner through callbacks
 * of typing and of a changed display. Lines() and ConstLines() first hand on pending typing, with
 * the document as it stood before; Lines() also queues a redraw. The undo and redo steps of typing
 * stay in the view.
 */
#include "app/Memo.h"

#include "app/TextView.h"
#include "platform/FontSubstitution.h"
#include "platform/QtText.h"

#include <QTimer>

TMemo::TMemo(QWidget* parent, const char* fontName, int pointSize)
    : m_fontName(fontName), m_widget(new TextView(parent, m_document))
{
    m_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(ToQString(SubstituteFontFamily(fontName)));
    font.setPointSize(pointSize);
    m_widget->setFont(font);
    m_widget->OnRowsChanged = [this]() {
        if (OnShownChanged) {
            OnShownChanged();
        }
    };
}

// The typing is already in the document; what is handed on is the document from before it,
// made from the typing steps' kept rows (one copy of the document per handler's read after
// typing, none per key).
void TMemo::TakeUserEdits()
{
    if (!m_widget->HasUnreportedSteps()) {
        return;
    }
    Document before = m_widget->DocumentBeforeUnreportedSteps();
    // Marked before the handler runs, so a handler that reads the text finds no pending steps and
    // does not recurse.
    m_widget->MarkStepsReported();
    // Typing that was taken back leaves equal text and is not reported.
    if (before == m_document) {
        return;
    }
    if (OnTypingTaken) {
        OnTypingTaken(std::move(before));
    }
}

bool TMemo::CanUndoTyping() const
{
    return m_widget->CanUndo();
}

void TMemo::UndoTyping()
{
    TakeUserEdits();
    m_widget->Undo();
}

bool TMemo::CanRedoTyping() const
{
    return m_widget->CanRedo();
}

void TMemo::RedoTyping()
{
    m_widget->Redo();
}

std::any TMemo::TakeTypingRedo()
{
    return m_widget->TakeUndone();
}

void TMemo::RestoreTypingRedo(std::any steps)
{
    m_widget->RestoreUndone(std::move(steps));
}

Document& TMemo::Lines()
{
    TakeUserEdits();
    m_widget->DocumentReplaced();
    // The caller edits through the reference after this returns, so the redraw waits for the event
    // loop; ten calls in one event give one redraw.
    if (!m_refreshPending) {
        m_refreshPending = true;
        QTimer::singleShot(0, m_widget, [this]() { RefreshView(); });
    }
    return m_document;
}

const Document& TMemo::ConstLines()
{
    TakeUserEdits();
    return m_document;
}

void TMemo::RefreshView()
{
    // Cleared first, so a handler calling Lines() can queue a new redraw.
    m_refreshPending = false;
    m_widget->Refresh();
    if (OnShownChanged) {
        OnShownChanged();
    }
}

int TMemo::FontSize() const
{
    return m_widget->font().pointSize();
}

void TMemo::SetFontSize(int points)
{
    QFont font = m_widget->font();
    font.setPointSize(points);
    m_widget->setFont(font);
}

bool TMemo::Bold() const
{
    return m_widget->font().bold();
}

void TMemo::SetBold(bool bold)
{
    QFont font = m_widget->font();
    font.setBold(bold);
    m_widget->setFont(font);
}

void TMemo::SetVisible(bool visible)
{
    m_widget->setVisible(visible);
}

bool TMemo::Visible() const
{
    // Tells whether the memo itself was hidden; isVisible() would also be false while its parent
    // is hidden.
    return !m_widget->isHidden();
}
