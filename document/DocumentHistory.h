#pragma once

#include "platform/Document.h"

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Where the document shown came from, and the names the window shows with it. Every step of
// the history keeps its own, so that undo and redo bring back the names with the document and
// a save never goes to the file of a document that is no longer shown.
struct DocumentOrigin {
    std::string caption;  // the name panel's text with this document
    std::string nameBox;  // the document name box's text: the name a save goes to
    // The file the document was opened from or last saved to in this run; empty when none.
    std::string file;
    // A conversion's art: its fingerprint as the conversion made it, so that art changed by
    // hand since then is told apart from art that only has not been saved.
    bool converted = false;
    std::uint64_t madeFingerprint = 0;
    // What the art is: the picture it was converted from, or the art file it was opened from
    // (at most one of the two; both empty for the empty document of start-up and for art typed
    // into it). Trims and typing keep them. The export, its caption and a save with no name
    // in the name box are named after this, never after a picture chosen since.
    std::string picture;
    std::string opened;
};

// The way back and forward for the document: the documents as they were before the commands
// that replaced them (a trim, a conversion, an opening, the user's typing), newest last, and
// the ones an undo went back over, until the next change. It also knows what each file that
// this run opened or wrote holds, which tells whether a document shown would be lost.
//
// The kept documents are bounded by a byte budget, both ways together: the oldest steps back
// are dropped first, then the farthest steps forward; a document larger than the whole budget
// is not kept, which also drops every step beyond it (undo and redo must always go to the
// document next to the one shown, never skip one).
class DocumentHistory {
public:
    static constexpr std::uint64_t kDefaultBudget = std::uint64_t{256} << 20;

    explicit DocumentHistory(std::uint64_t budgetBytes = kDefaultBudget);

    // The origin of the document shown.
    DocumentOrigin& Shown() { return m_shown; }
    const DocumentOrigin& Shown() const { return m_shown; }

    // A new change: `before`, the document as it was with the origin shown until now, is kept
    // for the way back, and the way forward ends. The origin shown becomes `next`.
    void Push(Document before, DocumentOrigin next);
    // The user's typing changed the document shown: its origin stays.
    void Push(Document before) { Push(std::move(before), m_shown); }

    // Whether an undo would change `shown`: a kept document that differs from it.
    bool CanUndo(const Document& shown) const;
    // Puts the newest kept document that differs from `shown` in its place (steps equal to it
    // are dropped on the way: a command that changed nothing), with its origin. The document
    // replaced goes onto the way forward with its origin and `forward`, what the text area
    // needs to go forward inside it again (its undone typing). False when there is none, and
    // then nothing changed.
    bool Undo(Document& shown, std::any forward = {});
    bool CanRedo() const { return !m_forward.empty(); }
    // Puts the document that the last undo replaced back in `shown`'s place, with its origin,
    // and gives back its `forward`; `shown` goes onto the way back.
    bool Redo(Document& shown, std::any& forward);

    std::size_t Steps() const { return m_back.size(); }
    std::size_t StepsForward() const { return m_forward.size(); }
    std::uint64_t KeptBytes() const { return m_keptBytes; }

    // The file now holds this document (a save, or an opening that read it); or its
    // Fingerprint, taken off the window's thread where the document was written or read. The
    // document shown now comes from that file.
    void MarkSaved(const std::string& file, const Document& document);
    void MarkSaved(const std::string& file, std::uint64_t fingerprint);
    // A file written that the document shown does not come from (a save of the art beside
    // its picture, which the window then shows as its own).
    void MarkWritten(const std::string& file, std::uint64_t fingerprint);
    // The document shown differs from what its file holds, as far as this run knows; a
    // document from no file counts as unsaved unless it is empty.
    bool Unsaved(const Document& shown) const;
    // Unsaved, and changed by hand (typing, a paste, a trim) since it was opened, saved or
    // converted: a conversion's art that was only not saved is not hand work.
    bool HandWork(const Document& shown) const;
    // Whether this run opened or wrote the file (under this name).
    bool Knows(const std::string& file) const;
    // Whether the file is one that the document shown comes from (the same name, or the same
    // file under another name).
    bool IsShownFile(const std::string& file) const;

    // Passes every name kept with the documents, shown and kept both ways (captions, name
    // boxes, files), through `rename`: when the working folder changes, names relative to the
    // folder left become its full paths, so a save or an undo still means the same file.
    void RenameAll(const std::function<std::string(const std::string&)>& rename);

    // The memory a kept document costs: its bytes and each line's own string.
    static std::uint64_t Footprint(const Document& document);
    // What tells documents apart for Unsaved: equal documents have equal fingerprints.
    static std::uint64_t Fingerprint(const Document& document);

private:
    struct Step {
        Document document;
        DocumentOrigin origin;
        std::any forward;
    };
    void Keep(std::deque<Step>& steps, Step step);
    void FitBudget();
    void Drop(std::deque<Step>& steps);

    std::uint64_t m_budget;
    std::deque<Step> m_back;     // newest last
    std::deque<Step> m_forward;  // the next one last
    std::uint64_t m_keptBytes = 0;
    DocumentOrigin m_shown;
    // What each file holds as this run last opened or wrote it, by absolute name.
    std::map<std::string, std::uint64_t> m_files;
};
