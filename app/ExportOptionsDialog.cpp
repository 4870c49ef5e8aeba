/*
 * Shows a form for an exported picture's width, height, format and caption, and gives the choices
 * back as one ArtPictureOptions. The constructor fills the widgets from the initial options; once
 * the dialog is accepted, the caller reads them with Options(). Nothing is written to a file here.
 */
#include "app/ExportOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* SideBox(QWidget* parent, const char* name, int value, const char* tip)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range comes before the value: a new QSpinBox allows 0 to 99, so 800 set first would be
    // cut to 99. Sizes outside the range are clamped, 20000 to 16384 and 0 to 1.
    box->setRange(1, ExportOptionsDialog::kMaxSide);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" 画素"));
    box->setToolTip(QString::fromUtf8(tip));
    return box;
}

}  // namespace

ExportOptionsDialog::ExportOptionsDialog(QWidget* parent, const ArtPictureOptions& initial) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("書き出し"));
    setObjectName(QStringLiteral("ExportOptionsDialog"));
    m_width = SideBox(this, "ExportWidth", initial.width, "書き出す画像の幅 (画素)。PDF では 96 画素が 1 インチです");
    m_height = SideBox(this, "ExportHeight", initial.height, "書き出す画像の高さ (画素)。PDF では 96 画素が 1 インチです");
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("ExportFormat"));
    // In the order of ArtPictureKind.
    m_kind->addItems({QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("PDF")});
    // The enum's number serves as the list index, and Options() casts the index back, so both
    // orders must change together.
    m_kind->setCurrentIndex(static_cast<int>(initial.kind));
    m_kind->setToolTip(QStringLiteral("画像の形式: JPEG (保存ボタンと同じ)、PNG (劣化なし)、PDF (1 ページの文書)"));
    m_caption = new QCheckBox(QStringLiteral("キャプション (ファイル名と大きさ) を入れる"), this);
    m_caption->setObjectName(QStringLiteral("ExportCaption"));
    m_caption->setChecked(initial.caption);
    m_caption->setToolTip(QStringLiteral("文字の絵の右下に「File:名前 Size:列*行」の一行を入れます"));

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("幅:"), m_width);
    form->addRow(QStringLiteral("高さ:"), m_height);
    form->addRow(QStringLiteral("形式:"), m_kind);
    form->addRow(m_caption);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // The default button answers Enter; its AcceptRole makes the button box emit accepted, which
    // closes the dialog as accepted.
    buttons->addButton(QStringLiteral("保存先を選ぶ..."), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ArtPictureOptions ExportOptionsDialog::Options() const
{
    ArtPictureOptions options;
    options.width = m_width->value();
    options.height = m_height->value();
    options.kind = static_cast<ArtPictureKind>(m_kind->currentIndex());
    options.caption = m_caption->isChecked();
    return options;
}
