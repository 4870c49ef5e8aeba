#pragma once

#include "document/ArtCanvas.h"
#include "platform/Document.h"

#include <any>
#include <functional>
#include <string>

class TextView;
class QWidget;

// The multi-line text area that holds the document. The Document is the one truth: the text
// area is a view over its rows, and the user's edits change its rows at once (as code page
// 932, "?" for what it cannot hold). Changes made through Lines() reach the screen once the
// running event has ended.
class TMemo {
public:
    TMemo(QWidget* parent, const char* fontName, int pointSize);
    TextView* Widget() const { return m_widget; }
    // The document for reading and changing.
    Document& Lines();
    // The document for reading only.
    const Document& ConstLines();
    // The document as shown, the user's latest typing included, without handing that typing
    // to the way back (for what only looks at it: the panels, the title).
    const Document& ShownLines() const { return m_document; }
    // The font name the text area asks for ("ＭＳ ゴシック"), and its size in points.
    const std::string& FontName() const { return m_fontName; }
    int FontSize() const;
    void SetFontSize(int points);
    // The art's weight: the text area shows the text bold, and the export and printing draw
    // it in ArtFace().
    bool Bold() const;
    void SetBold(bool bold);
    ArtTypeface ArtFace() const { return {m_fontName, Bold()}; }
    void SetVisible(bool visible);
    bool Visible() const;
    // Shows the document's current text now (normally done after the event).
    void RefreshView();
    // The text area's own undo of the user's typing since the document was last changed
    // through Lines(), one step at a time (a run of typed characters, a paste, a cut, a line
    // split, a deletion).
    bool CanUndoTyping() const;
    void UndoTyping();
    // The steps of typing undone, until the next typing or change through Lines().
    bool CanRedoTyping() const;
    void RedoTyping();
    // The typing undone, taken out before the window's undo replaces the document, and put
    // back once the window's redo shows that document again.
    std::any TakeTypingRedo();
    void RestoreTypingRedo(std::any steps);
    // Runs when a handler first reads the document after the user typed (and before a step
    // of the typing is undone), with the document as it was before that typing, for the way
    // back.
    std::function<void(Document&& beforeTyping)> OnTypingTaken;
    // Runs when the text shown changed: the user's typing, or a change through Lines() once it
    // is shown.
    std::function<void()> OnShownChanged;

private:
    void TakeUserEdits();
    std::string m_fontName;
    Document m_document;
    TextView* m_widget;
    bool m_refreshPending = false;
};
