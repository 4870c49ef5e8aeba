/*
 * Keeps two stacks of row edits, one to undo and one to redo. Record extends the open step or
 * pushes a new one; Undo and Redo pop a step, run it through Revert and push the inverse it
 * returns on the other stack. m_reported counts the steps at the front of m_steps that are already
 * reported, and m_stepBytes covers m_steps but not m_undone, so both must follow every change to
 * that stack.
 */
#include "document/TypingSteps.h"

#include <algorithm>
#include <utility>

void TypingSteps::Clear()
{
    m_steps.clear();
    m_stepBytes = 0;
    m_undone.clear();
    m_reported = 0;
    m_runOpen = false;
}

void TypingSteps::Record(RowEdit edit, int oldCount, Kind kind, TextPosition caretBefore, TextPosition anchorBefore,
                         TextPosition caretAfter)
{
    m_undone.clear();
    const int newCount = edit.newCount;
    Step* open = m_runOpen && kind != Kind::Other && !m_steps.empty() && m_steps.back().kind == kind ? &m_steps.back() : nullptr;
    RowEdit* last = open != nullptr ? &open->edits.back() : nullptr;
    // An edit wholly inside the rows the last one produced replaces only intermediate text, so its
    // old rows are not kept. Splitting row 5 just after typing in it (oldCount 1, newCount 2) only
    // raises newCount from 1 to 2.
    if (last != nullptr && edit.first >= last->first && edit.first + oldCount <= last->first + last->newCount) {
        last->newCount += newCount - oldCount;
    } else if (open != nullptr) {
        m_stepBytes += EditBytes(edit);
        open->edits.push_back(std::move(edit));
    } else {
        m_steps.push_back(Step {{}, caretBefore, anchorBefore, kind, {}});
        m_steps.back().edits.push_back(std::move(edit));
        m_stepBytes += StepBytes(m_steps.back());
    }
    m_steps.back().caretAfter = caretAfter;
    KeepInBudget();
    m_runOpen = kind != Kind::Other;
}

TypingSteps::Step TypingSteps::Revert(Step step, const Document& document, const ApplyRows& apply)
{
    // The carets trade places, so a redo lands on caretAfter and the next undo on caretBefore
    // again.
    Step inverse {{}, step.caretAfter, step.caretAfter, Kind::Other, step.caretBefore};
    // Newest edit first: each edit's row numbers hold only for the document as it stood right
    // after that edit.
    for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit) {
        RowEdit back {edit->first, {}, static_cast<int>(edit->oldRows.size())};
        for (int row = edit->first; row < edit->first + edit->newCount; ++row) {
            // Copied before apply replaces these rows, or the inverse would lose them.
            back.oldRows.emplace_back(document.Row(row));
        }
        apply(edit->first, edit->newCount, std::move(edit->oldRows));
        inverse.edits.push_back(std::move(back));
    }
    m_runOpen = false;
    return inverse;
}

std::optional<TypingSteps::Caret> TypingSteps::Undo(const Document& document, const ApplyRows& apply)
{
    if (m_steps.empty()) {
        return std::nullopt;
    }
    Step step = std::move(m_steps.back());
    m_steps.pop_back();
    m_stepBytes -= StepBytes(step);
    // With 3 steps all reported, an undo leaves 2, so the same step counts as unreported once
    // redone.
    m_reported = std::min(m_reported, m_steps.size());
    const Caret caret {step.caretBefore, step.anchorBefore};
    m_undone.push_back(Revert(std::move(step), document, apply));
    return caret;
}

std::optional<TypingSteps::Caret> TypingSteps::Redo(const Document& document, const ApplyRows& apply)
{
    if (m_undone.empty()) {
        return std::nullopt;
    }
    Step step = std::move(m_undone.back());
    m_undone.pop_back();
    const Caret caret {step.caretBefore, step.anchorBefore};
    m_steps.push_back(Revert(std::move(step), document, apply));
    m_stepBytes += StepBytes(m_steps.back());
    return caret;
}

std::size_t TypingSteps::EditBytes(const RowEdit& edit)
{
    std::size_t bytes = 0;
    for (const std::string& row : edit.oldRows) {
        bytes += row.size() + sizeof(std::string);
    }
    return bytes;
}

std::size_t TypingSteps::StepBytes(const Step& step)
{
    std::size_t bytes = 0;
    for (const RowEdit& edit : step.edits) {
        bytes += EditBytes(edit);
    }
    return bytes;
}

void TypingSteps::KeepInBudget()
{
    std::size_t dropped = 0;
    // Stops at the first unreported step even when still over the budget, as
    // DocumentBeforeUnreported needs those steps.
    while (m_stepBytes > kBudget && dropped < m_reported) {
        m_stepBytes -= StepBytes(m_steps[dropped]);
        ++dropped;
    }
    m_steps.erase(m_steps.begin(), m_steps.begin() + static_cast<std::ptrdiff_t>(dropped));
    m_reported -= dropped;
}

std::any TypingSteps::TakeUndone()
{
    std::vector<Step> undone;
    undone.swap(m_undone);
    return undone;
}

void TypingSteps::RestoreUndone(std::any undone)
{
    // The pointer form yields null for an empty or foreign value, which leaves m_undone as it is
    // instead of throwing.
    if (auto* steps = std::any_cast<std::vector<Step>>(&undone)) {
        m_undone = std::move(*steps);
    }
}

Document TypingSteps::DocumentBeforeUnreported(const Document& document) const
{
    Document before = document;
    for (std::size_t s = m_steps.size(); s > m_reported; --s) {
        const Step& step = m_steps[s - 1];
        for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit) {
            before.ReplaceRows(edit->first, edit->newCount, edit->oldRows);
        }
    }
    return before;
}

void TypingSteps::MarkReported()
{
    m_reported = m_steps.size();
    // Otherwise further typing could merge into a step already counted as reported and go
    // unnoticed by HasUnreported.
    m_runOpen = false;
}
