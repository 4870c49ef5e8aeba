#include "app/Memo.h"

#include "platform/FontSubstitution.h"
#include "platform/QtText.h"
#include "platform/ShiftJis.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

namespace {

// Bytes of the document handed to the text area in one insertion while feeding it.
constexpr std::size_t kFeedBatchBytes = 16 * 1024;

}  // namespace

TMemo::TMemo(QWidget* parent, const char* fontName, int pointSize)
    : m_widget(new QPlainTextEdit(parent)), m_fontName(fontName)
{
    m_widget->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(ToQString(SubstituteFontFamily(fontName)));
    font.setPointSize(pointSize);
    m_widget->setFont(font);
    // Typing only marks the text as edited; it is taken back when a handler next reads it,
    // so typing in a large document costs nothing extra.
    QObject::connect(m_widget->document(), &QTextDocument::contentsChanged, m_widget, [this]() {
        if (!m_showing) {
            m_userEdited = true;
        }
    });
}

void TMemo::TakeUserEdits()
{
    if (!m_userEdited) {
        return;
    }
    m_userEdited = false;
    m_document.SetText(Utf8ToSjis(ToUtf8(m_widget->toPlainText())));
}

Document& TMemo::Lines()
{
    TakeUserEdits();
    if (!m_refreshPending) {
        m_refreshPending = true;
        QTimer::singleShot(0, m_widget, [this]() { ShowDocument(); });
    }
    return m_document;
}

const Document& TMemo::ConstLines()
{
    TakeUserEdits();
    return m_document;
}

void TMemo::ShowDocument()
{
    if (m_document.ByteLength() > kFedBytes) {
        StartFeeding();
    } else {
        RefreshView();
    }
}

void TMemo::StartFeeding()
{
    StopFeeding();
    m_refreshPending = false;
    TakeUserEdits();
    // The line end after the last line is kept as the whole text has it.
    std::uint64_t lineBytes = 0;
    for (int i = 0; i < m_document.LineCount(); ++i) {
        lineBytes += m_document.LineLength(i);
    }
    const std::uint64_t breaks = m_document.LineCount() > 0 ? m_document.LineCount() - 1 : 0;
    m_feedEndsWithBreak = m_document.ByteLength() > lineBytes + 2 * breaks;
    m_readOnlyBeforeFeeding = m_widget->isReadOnly();
    m_widget->setReadOnly(true);
    // Feeding is not an edit the user could undo, nor a copy of the text worth keeping.
    m_widget->document()->setUndoRedoEnabled(false);
    m_showing = true;
    m_widget->setPlainText(QString());
    m_showing = false;
    m_fedLines = 0;
    m_feeding = true;
    if (m_feedTimer == nullptr) {
        m_feedTimer = new QTimer(m_widget);
        m_feedTimer->setInterval(0);
        QObject::connect(m_feedTimer, &QTimer::timeout, m_widget, [this]() { FeedSlice(); });
    }
    m_feedTimer->start();
}

void TMemo::FeedSlice()
{
    QElapsedTimer slice;
    slice.start();
    QTextCursor cursor(m_widget->document());
    cursor.movePosition(QTextCursor::End);
    m_showing = true;
    const int lines = m_document.LineCount();
    while (m_fedLines < lines && slice.elapsed() < kFeedSliceMilliseconds) {
        // Lines go in batches of about kFeedBatchBytes: the text area pays for each insertion
        // as a whole, however many lines it brings.
        QString text;
        std::size_t batchBytes = 0;
        while (m_fedLines < lines && batchBytes < kFeedBatchBytes) {
            if (m_fedLines > 0) {
                text.append(QLatin1Char('\n'));
            }
            const std::string& line = m_document.FullLine(m_fedLines);
            text.append(ToQString(SjisToUtf8(line)));
            batchBytes += line.size() + 2;
            ++m_fedLines;
        }
        if (m_fedLines == lines && m_feedEndsWithBreak) {
            text.append(QLatin1Char('\n'));
        }
        cursor.insertText(text);
    }
    m_showing = false;
    if (m_fedLines >= lines) {
        StopFeeding();
    }
}

void TMemo::StopFeeding()
{
    if (!m_feeding) {
        return;
    }
    m_feeding = false;
    m_feedTimer->stop();
    m_widget->setReadOnly(m_readOnlyBeforeFeeding);
    m_widget->document()->setUndoRedoEnabled(true);
}

void TMemo::RefreshView()
{
    StopFeeding();
    m_refreshPending = false;
    TakeUserEdits();
    m_showing = true;
    m_widget->setPlainText(ToQString(SjisToUtf8(m_document.Text())));
    m_showing = false;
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

void TMemo::SetVisible(bool visible)
{
    m_widget->setVisible(visible);
}

bool TMemo::Visible() const
{
    return !m_widget->isHidden();
}
