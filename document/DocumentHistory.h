#pragma once

#include "document/Document.h"

#include <cstdint>
#include <deque>

// The way back for the document: the documents as they were before the commands that
// replaced them (a trim, a conversion, an opening, the user's typing), newest last; and a
// fingerprint of the document as last saved or opened, which tells whether closing would
// drop work.
//
// The kept documents are bounded by a byte budget: the oldest steps are dropped first, and a
// document larger than the whole budget is not kept, which also drops every older step (undo
// must always return the document from just before a step, never skip one).
class DocumentHistory {
public:
    static constexpr std::uint64_t kDefaultBudget = std::uint64_t{256} << 20;

    explicit DocumentHistory(std::uint64_t budgetBytes = kDefaultBudget);

    void Push(Document before);
    // Takes the newest kept document that differs from `current` into `restored`; steps equal
    // to `current` are dropped on the way (a command that changed nothing). False when there
    // is none, and then `restored` is untouched.
    bool Undo(const Document& current, Document& restored);
    std::size_t Steps() const { return m_steps.size(); }
    std::uint64_t KeptBytes() const { return m_keptBytes; }

    // The document as written by a save or read by an opening; or its Fingerprint, taken
    // off the window's thread where the document was written or read.
    void MarkSaved(const Document& document);
    void MarkSaved(std::uint64_t fingerprint) { m_savedFingerprint = fingerprint; }
    bool Unsaved(const Document& document) const;

    // The memory a kept document costs: its bytes and each line's own string.
    static std::uint64_t Footprint(const Document& document);
    // What tells documents apart for Unsaved: equal documents have equal fingerprints.
    static std::uint64_t Fingerprint(const Document& document);

private:

    std::uint64_t m_budget;
    std::deque<Document> m_steps;
    std::uint64_t m_keptBytes = 0;
    std::uint64_t m_savedFingerprint;
};
