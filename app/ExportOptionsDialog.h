#pragma once

#include "document/ArtPictures.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The export's options: the picture's size in pixels, its kind (JPEG, PNG, PDF) and whether
// the caption is drawn. It opens with the export button's own choice (its size for the art,
// JPEG, caption on); its accept button goes on to the choice of the file.
class ExportOptionsDialog : public QDialog {
public:
    ExportOptionsDialog(QWidget* parent, const ArtPictureOptions& initial);

    ArtPictureOptions Options() const;

    // Each side is at most this many pixels, so no choice passes the drawing's limit of 2^28
    // pixels (16384 x 16384).
    static constexpr int kMaxSide = 16384;

private:
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QComboBox* m_kind = nullptr;
    QCheckBox* m_caption = nullptr;
};
