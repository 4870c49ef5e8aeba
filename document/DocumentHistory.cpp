/*
 * Keeps the documents that edits replaced in two stacks, back and forward, and moves them through
 * the one document shown, which the caller owns and passes in. Undo and Redo exchange that
 * document and its origin with the newest step of a stack and put the replaced pair on the other.
 * Both stacks share one byte count, which Keep holds within the budget by discarding steps. Apart
 * from the stacks, a map from absolute file name to fingerprint records file contents, and
 * comparing against it decides whether the shown document is unsaved.
 */
#include "document/DocumentHistory.h"

#include "platform/ProgramFolders.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

DocumentHistory::DocumentHistory(std::uint64_t budgetBytes) : m_budget(budgetBytes)
{
}

std::uint64_t DocumentHistory::Footprint(const Document& document)
{
    return document.ByteLength() + static_cast<std::uint64_t>(document.LineCount()) * sizeof(std::string);
}

void DocumentHistory::Drop(std::deque<Step>& steps)
{
    for (const Step& step : steps) {
        // Footprint is computed again here, not stored, so a kept document must not change or the
        // count would drift.
        m_keptBytes -= Footprint(step.document);
    }
    steps.clear();
}

void DocumentHistory::Keep(std::deque<Step>& steps, Step step)
{
    const std::uint64_t size = Footprint(step.document);
    if (size > m_budget) {
        // A step that cannot be kept: every step beyond it is unreachable too.
        Drop(steps);
        return;
    }
    m_keptBytes += size;
    steps.push_back(std::move(step));
    FitBudget();
}

void DocumentHistory::FitBudget()
{
    // With a budget of 100, back steps of 40 and 30, and a forward step of 20, adding 30 makes
    // 120; dropping the 40 leaves 80 and the loop stops.
    while (m_keptBytes > m_budget && !m_back.empty()) {
        m_keptBytes -= Footprint(m_back.front().document);
        m_back.pop_front();
    }
    while (m_keptBytes > m_budget && !m_forward.empty()) {
        m_keptBytes -= Footprint(m_forward.front().document);
        m_forward.pop_front();
    }
}

void DocumentHistory::Push(Document before, DocumentOrigin next)
{
    // Dropped before Keep, so the abandoned forward steps do not push older back steps out of the
    // budget.
    Drop(m_forward);
    Keep(m_back, Step {std::move(before), std::move(m_shown), {}});
    m_shown = std::move(next);
}

bool DocumentHistory::CanUndo(const Document& shown) const
{
    for (auto step = m_back.rbegin(); step != m_back.rend(); ++step) {
        if (!(step->document == shown)) {
            return true;
        }
    }
    return false;
}

bool DocumentHistory::Undo(Document& shown, std::any forward)
{
    if (!CanUndo(shown)) {
        return false;
    }
    // CanUndo found a differing step, so this loop stops before the deque runs empty.
    while (m_back.back().document == shown) {
        m_keptBytes -= Footprint(m_back.back().document);
        m_back.pop_back();
    }
    Step step = std::move(m_back.back());
    m_back.pop_back();
    // Taken off the count before Keep, which could otherwise discard older steps to make room for
    // a document already leaving.
    m_keptBytes -= Footprint(step.document);
    Keep(m_forward, Step {std::move(shown), std::move(m_shown), std::move(forward)});
    shown = std::move(step.document);
    m_shown = std::move(step.origin);
    return true;
}

bool DocumentHistory::Redo(Document& shown, std::any& forward)
{
    if (m_forward.empty()) {
        return false;
    }
    Step step = std::move(m_forward.back());
    m_forward.pop_back();
    m_keptBytes -= Footprint(step.document);
    // Push would not do here: it clears the forward steps that remain to be redone.
    Keep(m_back, Step {std::move(shown), std::move(m_shown), {}});
    shown = std::move(step.document);
    m_shown = std::move(step.origin);
    forward = std::move(step.forward);
    return true;
}

std::uint64_t DocumentHistory::Fingerprint(const Document& document)
{
    // The lines' hashes combined in order, with the total length, which also tells whether
    // the text ends with a line end.
    std::uint64_t fingerprint = document.ByteLength();
    for (int i = 0; i < document.LineCount(); ++i) {
        const std::uint64_t line = std::hash<std::string_view> {}(document.FullLine(i));
        // Multiplying between lines makes their order count. std::hash need not agree between
        // runs, so fingerprints are only comparable within one.
        fingerprint = (fingerprint ^ line) * 0x100000001B3ULL + 0x9E3779B97F4A7C15ULL;
    }
    return fingerprint;
}

void DocumentHistory::MarkWritten(const std::string& file, std::uint64_t fingerprint)
{
    m_files[AbsoluteName(file)] = fingerprint;
}

void DocumentHistory::MarkSaved(const std::string& file, std::uint64_t fingerprint)
{
    MarkWritten(file, fingerprint);
    m_shown.file = file;
}

void DocumentHistory::MarkSaved(const std::string& file, const Document& document)
{
    MarkSaved(file, Fingerprint(document));
}

bool DocumentHistory::Unsaved(const Document& shown) const
{
    if (m_shown.file.empty()) {
        return !shown.Empty();
    }
    const auto known = m_files.find(AbsoluteName(m_shown.file));
    // Undo does not roll the map back: save A, edit, save B to the same file, undo, and A counts
    // as unsaved.
    return known == m_files.end() || known->second != Fingerprint(shown);
}

bool DocumentHistory::HandWork(const Document& shown) const
{
    if (!Unsaved(shown)) {
        return false;
    }
    return !(m_shown.converted && Fingerprint(shown) == m_shown.madeFingerprint);
}

void DocumentHistory::RenameAll(const std::function<std::string(const std::string&)>& rename)
{
    // The keys of m_files stay untouched because they are already absolute.
    const auto renameOrigin = [&rename](DocumentOrigin& origin) {
        origin.caption = rename(origin.caption);
        origin.nameBox = rename(origin.nameBox);
        origin.file = rename(origin.file);
        origin.picture = rename(origin.picture);
        origin.opened = rename(origin.opened);
    };
    renameOrigin(m_shown);
    for (Step& step : m_back) {
        renameOrigin(step.origin);
    }
    for (Step& step : m_forward) {
        renameOrigin(step.origin);
    }
}

bool DocumentHistory::Knows(const std::string& file) const
{
    return m_files.count(AbsoluteName(file)) != 0;
}

bool DocumentHistory::IsShownFile(const std::string& file) const
{
    if (m_shown.file.empty()) {
        return false;
    }
    if (AbsoluteName(file) == AbsoluteName(m_shown.file)) {
        return true;
    }
    std::error_code error;
    // The error_code overload reports a missing file through error, so the answer is false and not
    // an exception.
    return std::filesystem::equivalent(file, m_shown.file, error) && !error;
}
