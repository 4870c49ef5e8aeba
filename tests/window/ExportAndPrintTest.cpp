// The export's options and printing, tried in the shown window: 保存(&S) clicked with Shift
// held (through the X server) or "書き出し..." of the ファイル menu, the options and the file
// chosen through the dialogs' own widgets; the plain click's export unchanged; the print
// dialog answered or cancelled (on the private print queue only) and the print preview.

#include "window/ShownWindow.h"

#include "app/ExportOptionsDialog.h"
#include "document/ArtPictures.h"
#include "document/JpegExport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

// Answers the next modal dialog of that class once it is shown, as a person would.
template <typename Dialog>
class WhenShown {
public:
    explicit WhenShown(std::function<void(Dialog&)> answer) : m_answer(std::move(answer))
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this]() {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            m_poll.stop();
            m_seen = true;
            m_title = dialog->windowTitle().toStdString();
            m_answer(*dialog);
        });
        m_poll.start();
    }
    // Whether the dialog came, waiting for it a while: a click through the X server may take
    // longer than the window's own events.
    bool Seen(int milliseconds = 5000)
    {
        return m_seen || QTest::qWaitFor([this]() { return m_seen; }, milliseconds);
    }
    const std::string& Title() const { return m_title; }

private:
    std::function<void(Dialog&)> m_answer;
    QTimer m_poll;
    bool m_seen = false;
    std::string m_title;
};

void ClickAccept(QWidget& dialog, QDialogButtonBox::ButtonRole role = QDialogButtonBox::AcceptRole)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == role) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "the dialog has no button of role " << role;
}

// A spin box's value typed over its text.
void TypeInto(QSpinBox* box, int value)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
}

struct ExportChoice {
    int width;
    int height;
    int format;  // 0 JPEG, 1 PNG, 2 PDF: down-arrow presses in the format box
    bool caption;
};

// Answers the options dialog with the choice and notes what it offered at first.
void AnswerOptions(ExportOptionsDialog& dialog, const ExportChoice& choice, std::string* offered)
{
    auto* width = dialog.findChild<QSpinBox*>(QStringLiteral("ExportWidth"));
    auto* height = dialog.findChild<QSpinBox*>(QStringLiteral("ExportHeight"));
    auto* format = dialog.findChild<QComboBox*>(QStringLiteral("ExportFormat"));
    auto* caption = dialog.findChild<QCheckBox*>(QStringLiteral("ExportCaption"));
    *offered = std::to_string(width->value()) + "x" + std::to_string(height->value()) + " " +
               format->currentText().toStdString() + (caption->isChecked() ? " caption" : "");
    TypeInto(width, choice.width);
    TypeInto(height, choice.height);
    format->setFocus();
    for (int i = 0; i < choice.format; ++i) {
        QTest::keyClick(format, Qt::Key_Down);
    }
    if (caption->isChecked() != choice.caption) {
        QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, QPoint(6, caption->height() / 2));
    }
    ClickAccept(dialog);
}

// Answers a file dialog with a whole path (empty: Esc), as OpenAndDropTest's dialogs are.
void AnswerFile(QFileDialog& dialog, const std::string& path)
{
    if (path.empty()) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return;
    }
    dialog.selectFile(QString::fromStdString(path));
    QApplication::processEvents();
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
    ClickAccept(dialog);
}

std::string Head(const std::string& bytes, std::size_t count)
{
    return bytes.substr(0, std::min(count, bytes.size()));
}

class ExportAndPrintTest : public ::testing::Test {
protected:
    ExportAndPrintTest()
    {
        window.Folder().Write("MSG.dll", ShippedSetFile());
        // 6 columns, 3 rows of 一, 二 and 問: wider than tall, so the export is 1280 x 960.
        window.Folder().Write("art.txt", "\x88\xea\x88\xea\x88\xea\x88\xea\x88\xea\x88\xea\r\n"
                                         "\x93\xf1\x93\xf1\x93\xf1\x93\xf1\x93\xf1\x93\xf1\r\n"
                                         "\x96\xe2\x96\xe2\x96\xe2\x96\xe2\x96\xe2\x96\xe2\r\n");
        window.Start();
        window.ClickTab(1);
        window.ClickEntry(Form().FileListBox2->Widget(), "art.txt");
    }

    TForm1& Form() { return window.Form(); }
    std::string Path(const std::string& name) { return window.Folder().Path() + "/" + name; }

    // A click on the button through the X server with Shift held down on its keyboard.
    void ShiftClick(QWidget* widget)
    {
        window.Reactivate();
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                           QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("click"),
                           QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("shift")});
    }

    void FileMenuEntry(const std::string& caption) { window.FileMenuEntry(caption); }

    ShownWindow window;
};

}  // namespace

TEST_F(ExportAndPrintTest, OptionsWriteEachFormatAtTheChosenSizeWhileThePlainClickKeepsTheExport)
{
    // The plain click: NAME_P.Jpg at 1280 x 960 with the caption, no dialog.
    {
        WhenShown<ExportOptionsDialog> none([](ExportOptionsDialog& dialog) { dialog.reject(); });
        window.Click(Form().Button10);
        EXPECT_FALSE(none.Seen(500));
    }
    const std::string exported = window.Folder().Read("art_P.Jpg");
    EXPECT_EQ(exported, EncodeJpeg(RenderArtPicture(Form().Memo1->ConstLines(), Form().Memo1->FontName(), "art.txt")));
    EXPECT_EQ(QImage(QString::fromStdString(Path("art_P.Jpg"))).size(), QSize(1280, 960));

    const struct {
        bool shiftClick;  // else the menu entry
        ExportChoice choice;
        const char* proposed;  // the name the save dialog proposes
        const char* name;      // the name given
        std::string magic;
    } cases[] = {
        {true, {1280, 960, 0, true}, "art_P.Jpg", "same.jpg", "\xff\xd8\xff"},
        {false, {300, 200, 1, false}, "art_P.png", "small.png", "\x89PNG\r\n\x1a\n"},
        {true, {960, 480, 2, true}, "art_P.pdf", "page.pdf", "%PDF-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string offered;
        std::string proposed;
        WhenShown<ExportOptionsDialog> options([&](ExportOptionsDialog& dialog) {
            window.Screenshot(std::string("export-options-") + c.name);
            AnswerOptions(dialog, c.choice, &offered);
        });
        WhenShown<QFileDialog> file([&](QFileDialog& dialog) {
            proposed = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().toStdString();
            AnswerFile(dialog, Path(c.name));
        });
        if (c.shiftClick) {
            ShiftClick(Form().Button10);
        } else {
            FileMenuEntry("書き出し...");
        }
        ASSERT_TRUE(options.Seen());
        ASSERT_TRUE(file.Seen());
        ASSERT_TRUE(QTest::qWaitFor([&]() { return std::filesystem::exists(Path(c.name)); }, 10000));
        window.Settle();
        EXPECT_EQ(options.Title(), "書き出し");
        EXPECT_EQ(offered, "1280x960 JPEG caption");
        EXPECT_EQ(file.Title(), "書き出し");
        EXPECT_EQ(proposed, c.proposed);
        const std::string bytes = window.Folder().Read(c.name);
        EXPECT_EQ(Head(bytes, c.magic.size()), c.magic);
        if (c.choice.format == 2) {
            // A page of 960 x 480 pixels at 96 an inch: 720 x 360 points.
            const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                                 .match(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
            ASSERT_TRUE(box.hasMatch());
            EXPECT_DOUBLE_EQ(box.captured(1).toDouble(), 720.0);
            EXPECT_DOUBLE_EQ(box.captured(2).toDouble(), 360.0);
        } else {
            EXPECT_EQ(QImage(QString::fromStdString(Path(c.name))).size(), QSize(c.choice.width, c.choice.height));
        }
        EXPECT_NE(Form().StatusLine->text().toStdString().find(c.name), std::string::npos);
    }
    // The export button's own choice through the dialog gives the export's bytes.
    EXPECT_EQ(window.Folder().Read("same.jpg"), exported);
    EXPECT_TRUE(window.Boxes().Take().empty());
    window.Screenshot("export-after-options");
}

TEST_F(ExportAndPrintTest, CancellingOrRefusingToReplaceWritesNothing)
{
    window.Folder().Write("keep.png", "mine");
    const ExportChoice png {200, 100, 1, true};
    std::string offered;
    // The options cancelled: no file dialog.
    {
        WhenShown<ExportOptionsDialog> options([](ExportOptionsDialog& dialog) {
            ClickAccept(dialog, QDialogButtonBox::RejectRole);
        });
        WhenShown<QFileDialog> file([](QFileDialog& dialog) { dialog.reject(); });
        ShiftClick(Form().Button10);
        ASSERT_TRUE(options.Seen());
        EXPECT_FALSE(file.Seen(500));
    }
    // The file dialog cancelled.
    {
        WhenShown<ExportOptionsDialog> options([&](ExportOptionsDialog& dialog) { AnswerOptions(dialog, png, &offered); });
        WhenShown<QFileDialog> file([](QFileDialog& dialog) { AnswerFile(dialog, ""); });
        FileMenuEntry("書き出し...");
        ASSERT_TRUE(options.Seen());
        ASSERT_TRUE(file.Seen());
        window.Settle();
    }
    EXPECT_TRUE(window.Boxes().Take().empty());
    // A file that is there: asked in the program's words, いいえ keeps it, はい replaces it.
    for (const bool replace : {false, true}) {
        window.Boxes().YesNoAnswers = {replace};
        WhenShown<ExportOptionsDialog> options([&](ExportOptionsDialog& dialog) { AnswerOptions(dialog, png, &offered); });
        WhenShown<QFileDialog> file([&](QFileDialog& dialog) { AnswerFile(dialog, Path("keep.png")); });
        FileMenuEntry("書き出し...");
        ASSERT_TRUE(options.Seen());
        ASSERT_TRUE(file.Seen());
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !window.Boxes().Boxes.empty(); }, 5000));
        // はい: the export's work writes the file once the question is answered.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !replace || Head(window.Folder().Read("keep.png"), 4) == "\x89PNG"; },
                                    20000));
        window.Settle();
        EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"no/yes: ファイル " + Path("keep.png") +
                                                                   " は既にあります。上書きしますか？"});
        const std::string bytes = window.Folder().Read("keep.png");
        EXPECT_EQ(replace ? Head(bytes, 4) : bytes, replace ? "\x89PNG" : "mine");
    }
    const std::vector<std::string> expected {"MSG.dll", "art.txt", "bin", "keep.png"};
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(window.Folder().Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}

TEST_F(ExportAndPrintTest, ThePrintPreviewShowsThePageAsPrinted)
{
    int pages = -1;
    WhenShown<QPrintPreviewDialog> preview([&](QPrintPreviewDialog& dialog) {
        auto* page = dialog.findChild<QPrintPreviewWidget*>();
        // The count checked below says whether the page came.
        (void)QTest::qWaitFor([page]() { return page->pageCount() > 0; }, 5000);
        pages = page->pageCount();
        window.Screenshot("print-preview");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    FileMenuEntry("印刷プレビュー...");
    ASSERT_TRUE(preview.Seen());
    window.Settle();
    EXPECT_EQ(preview.Title(), "印刷プレビュー");
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(window.Boxes().Take().empty());
}

// With no printer set up, printing (印刷... of the ファイル menu) offers a PDF file beside the
// art in the print dialog, where it used to end in "デフォルト プリンタが存在しません".
TEST_F(ExportAndPrintTest, WithoutAPrinterPrintingOffersAPdfFileBesideTheArt)
{
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "runs where no printer is set up";
    }
    window.Boxes().ShowPrintDialog = true;
    std::string offered;
    WhenShown<QPrintDialog> answer([&](QPrintDialog& dialog) {
        offered = (dialog.printer()->outputFormat() == QPrinter::PdfFormat ? "PDF " : "other ") +
                  dialog.printer()->outputFileName().toStdString();
        window.Screenshot("print-dialog-pdf");
        ClickAccept(dialog);
    });
    FileMenuEntry("印刷...");
    ASSERT_TRUE(answer.Seen());
    EXPECT_EQ(answer.Title(), "印刷");
    EXPECT_EQ(offered, "PDF " + Path("art.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return Head(window.Folder().Read("art.pdf"), 5) == "%PDF-"; }, 20000));
    window.Settle();
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"confirm: 確認: 印刷しますか？"});
    EXPECT_EQ(Form().StatusText(), Path("art.pdf") + " に保存しました");
}

// Only on the private print queue of tests/print/print_spool_test.sh, never a real printer:
//   tests/print/print_spool_test.sh --run tests/window/run-on-xvfb.sh build/window_tests
//       --gtest_filter='ExportAndPrintTest.PrintDialog*'
TEST_F(ExportAndPrintTest, PrintDialogAnsweredPrintsTheCopiesChosenAndCancelledPrintsNothing)
{
    const QString spool = qEnvironmentVariable("TESSARUNE_PRINT_SPOOL");
    if (spool.isEmpty() || QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "runs only on the private print queue of tests/print/print_spool_test.sh";
    }
    window.Boxes().ShowPrintDialog = true;
    const auto jobs = [&spool]() { return QDir(spool).entryList({QStringLiteral("c?????")}, QDir::Files).size(); };
    const auto before = jobs();
    {
        WhenShown<QPrintDialog> cancel([](QPrintDialog& dialog) { ClickAccept(dialog, QDialogButtonBox::RejectRole); });
        window.Click(Form().Button11);
        ASSERT_TRUE(cancel.Seen());
        EXPECT_EQ(cancel.Title(), "印刷");
    }
    QTest::qWait(1000);
    EXPECT_EQ(jobs(), before);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"confirm: 確認: 印刷しますか？"});

    {
        WhenShown<QPrintDialog> answer([this](QPrintDialog& dialog) {
            TypeInto(dialog.findChild<QSpinBox*>(QStringLiteral("copies")), 2);
            window.Screenshot("print-dialog");
            ClickAccept(dialog);
        });
        window.Click(Form().Button11);
        ASSERT_TRUE(answer.Seen());
    }
    ASSERT_TRUE(QTest::qWaitFor([&]() { return jobs() > before; }, 60000));
    window.Settle();
    QFile control(spool + "/c" + QString::number(before + 1).rightJustified(5, '0'));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return control.exists(); }, 10000));
    ASSERT_TRUE(control.open(QIODevice::ReadOnly));
    // The IPP attribute copies = 2: integer tag, name, value length 4, big-endian value.
    EXPECT_TRUE(control.readAll().contains(QByteArray("\x21\x00\x06" "copies" "\x00\x04\x00\x00\x00\x02", 13)));
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"confirm: 確認: 印刷しますか？"});
}
