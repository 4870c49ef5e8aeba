#include "document/DocumentHistory.h"

#include <functional>
#include <string_view>

DocumentHistory::DocumentHistory(std::uint64_t budgetBytes)
    : m_budget(budgetBytes), m_savedFingerprint(Fingerprint(Document()))
{
}

std::uint64_t DocumentHistory::Footprint(const Document& document)
{
    return document.ByteLength() + static_cast<std::uint64_t>(document.LineCount()) * sizeof(std::string);
}

void DocumentHistory::Push(Document before)
{
    const std::uint64_t size = Footprint(before);
    if (size > m_budget) {
        m_steps.clear();
        m_keptBytes = 0;
        return;
    }
    while (!m_steps.empty() && m_keptBytes + size > m_budget) {
        m_keptBytes -= Footprint(m_steps.front());
        m_steps.pop_front();
    }
    m_keptBytes += size;
    m_steps.push_back(std::move(before));
}

bool DocumentHistory::Undo(const Document& current, Document& restored)
{
    while (!m_steps.empty()) {
        Document step = std::move(m_steps.back());
        m_steps.pop_back();
        m_keptBytes -= Footprint(step);
        if (!(step == current)) {
            restored = std::move(step);
            return true;
        }
    }
    return false;
}

std::uint64_t DocumentHistory::Fingerprint(const Document& document)
{
    // The lines' hashes combined in order, with the total length, which also tells whether
    // the text ends with a line end.
    std::uint64_t fingerprint = document.ByteLength();
    for (int i = 0; i < document.LineCount(); ++i) {
        const std::uint64_t line = std::hash<std::string_view> {}(document.FullLine(i));
        fingerprint = (fingerprint ^ line) * 0x100000001B3ULL + 0x9E3779B97F4A7C15ULL;
    }
    return fingerprint;
}

void DocumentHistory::MarkSaved(const Document& document)
{
    m_savedFingerprint = Fingerprint(document);
}

bool DocumentHistory::Unsaved(const Document& document) const
{
    return Fingerprint(document) != m_savedFingerprint;
}
