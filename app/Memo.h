#pragma once

#include "document/Document.h"

#include <cstdint>
#include <string>

class QPlainTextEdit;
class QTimer;
class QWidget;

// The multi-line text area that holds the document. The Document is the truth whenever a
// handler reads it: the user's edits are taken back (as code page 932, "?" for what it
// cannot hold) before any handler sees the lines, and changes made through Lines() reach the
// screen once the running event has ended.
//
// A document of more than kFedBytes reaches the screen a few lines at a time, in slices of at
// most kFeedSliceMilliseconds between which the window handles its events, so showing a
// huge art never stops the window; the text area is read-only until the last line is in.
// RefreshView shows the whole text at once, as for a small document.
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
    // True while a large document is still being fed to the screen.
    bool Feeding() const { return m_feeding; }

    static constexpr std::uint64_t kFedBytes = std::uint64_t{1} << 20;
    static constexpr int kFeedSliceMilliseconds = 30;

private:
    void TakeUserEdits();
    void ShowDocument();
    void StartFeeding();
    void FeedSlice();
    void StopFeeding();
    QPlainTextEdit* m_widget;
    std::string m_fontName;
    Document m_document;
    bool m_userEdited = false;
    bool m_refreshPending = false;
    bool m_showing = false;
    bool m_feeding = false;
    bool m_feedEndsWithBreak = false;
    bool m_readOnlyBeforeFeeding = false;
    int m_fedLines = 0;
    QTimer* m_feedTimer = nullptr;
};
