#pragma once

#include "document/Document.h"

#include <string>

class QPlainTextEdit;
class QWidget;

// The multi-line text area that holds the document. The Document is the truth whenever a
// handler reads it: the user's edits are taken back (as code page 932, "?" for what it
// cannot hold) before any handler sees the lines, and changes made through Lines() reach the
// screen once the running event has ended.
class TMemo {
public:
    TMemo(QWidget* parent, const char* fontName, int pointSize);
    QPlainTextEdit* Widget() const { return m_widget; }
    // The document for reading and changing.
    Document& Lines();
    // The document for reading only.
    const Document& ConstLines();
    // The font name the text area asks for ("ＭＳ ゴシック"), and its size in points.
    const std::string& FontName() const { return m_fontName; }
    int FontSize() const;
    void SetFontSize(int points);
    void SetVisible(bool visible);
    bool Visible() const;
    // Shows the document's current text now (normally done after the event).
    void RefreshView();

private:
    void TakeUserEdits();
    QPlainTextEdit* m_widget;
    std::string m_fontName;
    Document m_document;
    bool m_userEdited = false;
    bool m_refreshPending = false;
    bool m_showing = false;
};
