#pragma once

// The conversion page's preview: the art the picture shown would give with the block size,
// table and picking rule chosen, its grid drawn as the export draws it (characters in their
// cells, or the cells' ink where they are too small), as large as the picture is shown. It is converted and drawn on a thread of its own, from copies of everything the
// conversion reads, so the window, the document, the random draws of 変換 and every file stay
// as they are; a new request cancels the one under way (the latest wins).

#include "convert/Contrast.h"
#include "convert/FinePicker.h"
#include "picture/SourcePicture.h"
#include "platform/Document.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

// What 変換 would convert, copied: the worker reads these while the window goes on.
struct PreviewInputs {
    SourcePicture picture;  // shares the pixels of the picture shown (both sides only read)
    int blockSize = 0;
    CharacterTable table;
    RandomGenerator random;  // a copy: the draws 変換 will make, made here on the copy
    // The worker's own fine picker (a picker may be used by one thread at a time), or null
    // for the standard rule.
    std::shared_ptr<FinePicker> fine;
    Contrast contrast = Contrast::Table;
    bool bold = false;  // the art drawn in its bold weight (and picked so, by `fine`)
};

class PreviewWorker;
struct PreviewDrawing;
struct PreviewMailbox;

class ArtPreview : public QWidget {
public:
    explicit ArtPreview(QWidget* parent);
    // Cancels the work under way and waits for its thread (a row of art at most).
    ~ArtPreview() override;

    // Converts `inputs` (unless they are the ones last converted) and draws the art at `size`
    // pixels. Null inputs clear the preview.
    void Request(std::shared_ptr<const PreviewInputs> inputs, QSize size);
    // The inputs last requested (null when none).
    const std::shared_ptr<const PreviewInputs>& Inputs() const { return m_inputs; }

    // The art drawn (null before the first drawing and after an error) and whether it is the
    // one last requested, converted at its own block size (a coarse first drawing is not).
    const Document* Art() const { return m_art.get(); }
    bool Finished() const { return m_finished; }
    // The error the last request's conversion raised, shown in place of the art ("" none).
    const std::string& Error() const { return m_error; }
    // Called after each drawing shown (coarse or finished) and after an error.
    std::function<void()> OnShown;

    // A magnifier follows the pointer and shows the characters around it at a readable size.
    void SetMagnifier(bool on);
    bool Magnifier() const { return m_magnifier; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Collect();
    void Take(const PreviewDrawing& drawing);

    std::unique_ptr<PreviewMailbox> m_mailbox;
    QTimer m_poll;  // runs while a drawing is on its way
    std::unique_ptr<PreviewWorker> m_worker;  // after the mailbox: ends first
    std::shared_ptr<const PreviewInputs> m_inputs;
    QSize m_size;
    unsigned m_generation = 0;
    QImage m_image;
    std::shared_ptr<const Document> m_art;
    bool m_artBold = false;  // the art shown is drawn in the bold weight
    bool m_finished = false;
    std::string m_error;
    bool m_magnifier = false;
    QPoint m_pointer{-1, -1};  // in widget pixels; negative while the pointer is elsewhere
};
