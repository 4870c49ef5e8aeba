#pragma once

#include "platform/Document.h"

#include <any>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A position in a document's rows: a row and a byte offset in it.
struct TextPosition {
    int row = 0;
    int byte = 0;
    bool operator==(const TextPosition&) const = default;
    auto operator<=>(const TextPosition&) const = default;
};

// The text area's own undo and redo of the user's typing, beside DocumentHistory (which keeps
// whole documents from before the window's commands). Each step is a run of typed characters,
// a paste, a cut, a line split or a deletion, kept as the rows it replaced, not as a copy of
// the text. The steps change the document only through the text area's row replacement, so
// that the view keeps its measures and decoded rows.
class TypingSteps {
public:
    enum class Kind { Typing, Deleting, Other };
    // The rows [first, first + newCount) replaced rows that were `oldRows`.
    struct RowEdit {
        int first;
        std::vector<std::string> oldRows;
        int newCount;
    };
    // Replaces rows [first, first + count) of the document by `rows`.
    using ApplyRows = std::function<void(int first, int count, std::vector<std::string> rows)>;
    // Where the caret and the selection's other end go after an undo or a redo (not yet
    // limited to the document).
    struct Caret {
        TextPosition caret;
        TextPosition anchor;
    };

    // Forgets every step (the document was replaced from outside).
    void Clear();
    // Records an edit just made that replaced oldCount rows: a run of typing, or of deleting,
    // stays one step as long as nothing else comes between. The caret and anchor are those
    // from before the edit, caretAfter where it went. Drops the steps undone.
    void Record(RowEdit edit, int oldCount, Kind kind, TextPosition caretBefore, TextPosition anchorBefore,
                TextPosition caretAfter);
    // Something came between (the caret moved, typing over a selection): the next edit
    // starts a step of its own.
    void CloseRun() { m_runOpen = false; }

    bool CanUndo() const { return !m_steps.empty(); }
    bool CanRedo() const { return !m_undone.empty(); }
    // Takes the last step back (or puts the last undone step back) through `apply`; nothing
    // when there is none.
    std::optional<Caret> Undo(const Document& document, const ApplyRows& apply);
    std::optional<Caret> Redo(const Document& document, const ApplyRows& apply);
    // The undone steps, taken out when the window's undo replaces the document, to be put back
    // when the same document is shown again.
    std::any TakeUndone();
    void RestoreUndone(std::any undone);
    // Steps not yet reported: the document from before them (a copy of `document` with those
    // steps taken back), and marking them reported; the next typing opens a new step.
    bool HasUnreported() const { return m_reported < m_steps.size(); }
    Document DocumentBeforeUnreported(const Document& document) const;
    void MarkReported();

private:
    struct Step {
        std::vector<RowEdit> edits;
        TextPosition caretBefore;
        TextPosition anchorBefore;
        Kind kind;
        TextPosition caretAfter;
    };
    // Takes a step's edits back and returns the step that puts them back again.
    Step Revert(Step step, const Document& document, const ApplyRows& apply);
    // The steps' kept rows are bounded: past kBudget bytes the oldest steps that have been
    // reported (so the way back of the window holds the document from before them) are dropped.
    static constexpr std::size_t kBudget = std::size_t {64} << 20;
    static std::size_t EditBytes(const RowEdit& edit);
    static std::size_t StepBytes(const Step& step);
    void KeepInBudget();

    std::vector<Step> m_steps;
    std::size_t m_stepBytes = 0;  // StepBytes of every step in m_steps
    std::vector<Step> m_undone;
    std::size_t m_reported = 0;
    bool m_runOpen = false;
};
