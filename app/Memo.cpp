#include "app/Memo.h"

#include "platform/FontSubstitution.h"
#include "platform/QtText.h"
#include "platform/ShiftJis.h"

#include <QPlainTextEdit>
#include <QTimer>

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
