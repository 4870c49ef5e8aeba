#include "app/Unit1.h"
#include "app/printing/Printing.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// An art whose first row is "問" in every column and whose other rows are full-width spaces,
// so the direction of the one inked row shows how the page was turned.
Document FirstRowArt(int cols, int rows)
{
    Document doc;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c) {
            line += r == 0 ? "\x96\xe2" : "\x81\x40";
        }
        doc.Append(line);
    }
    return doc;
}

// An art of many legible cells of several characters, slow enough to draw on a printer page
// to be cancelled while it is drawn.
Document BusyArt(int cols, int rows)
{
    static const char* const kCharacters[] = {"\x96\xe2", "\x88\x9f", "\x88\xbd", "\x81\x40", "\x8a\xbf"};
    Document doc;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c) {
            line += kCharacters[(c * 7 + r * 3) % 5];
        }
        doc.Append(line);
    }
    return doc;
}

// A PDF of Qt's with the parts that differ from one run to the next blanked: its creation
// time (in the information and the metadata) and its random document identifier. They keep
// their lengths, so every offset in the file stays.
QByteArray WithoutRunStamps(QByteArray pdf)
{
    static const QRegularExpression stamps(
        QStringLiteral(R"(\(D:[^)]*\)|xmp:(Create|Modify)Date="[^"]*"|/ID \[ <[0-9a-fA-F]*> <[0-9a-fA-F]*> \])"));
    QString text = QString::fromLatin1(pdf);
    QRegularExpressionMatchIterator found = stamps.globalMatch(text);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        spans.emplace_back(match.capturedStart(), match.capturedLength());
    }
    for (const auto& [start, length] : spans) {
        pdf.replace(start, length, QByteArray(length, '#'));
    }
    return pdf;
}

QByteArray RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    }
    return process.readAllStandardOutput();
}

}  // namespace

TEST(PrintingPage, MissingPrinterIsReportedBeforeAnyJobUnlessTheDocumentIsEmpty)
{
    try {
        PrintArtOn(QPrinterInfo(), FirstRowArt(2, 1), kMsGothic, "art.txt");
        FAIL() << "printed without a printer";
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "デフォルト プリンタが存在しません");
    }
    EXPECT_NO_THROW(PrintArtOn(QPrinterInfo(), Document(), kMsGothic, "art.txt"));
}

// The print dialog's "print to file": the page is drawn into a file of the job's own and saved
// under the name chosen only once it is complete; a job never handed over (a cancelled print)
// leaves the named file as it was and nothing beside it.
TEST(PrintingPage, APdfFileChosenInThePrintDialogIsReplacedOnlyByACompletePage)
{
    TempFolder folder;
    const std::string target = folder.Path() + "/page.pdf";
    folder.Write("page.pdf", "mine");
    const auto mode = std::filesystem::status(target).permissions();
    const Document art = FirstRowArt(6, 3);
    const auto chosenPdf = [&]() {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFileName(QString::fromStdString(target));
        PreparePrinter(*printer, art, "art.txt");
        return printer;
    };
    {
        SpooledPrintJob job(chosenPdf(), art, kMsGothic, "art.txt");
        job.Draw();
    }
    EXPECT_EQ(folder.Read("page.pdf"), "mine");
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "page.pdf");
    {
        SpooledPrintJob job(chosenPdf(), art, kMsGothic, "art.txt");
        job.Draw();
        job.HandOver();
    }
    const std::string pdf = folder.Read("page.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(std::filesystem::status(target).permissions(), mode) << "saved as every file is saved";
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "page.pdf");
    // Landscape as the art is wider than tall, as a queue's page is.
    const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                         .match(QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size())));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
}

// Runs against the private CUPS spooler that tests/print/print_spool_test.sh starts: its
// request folder (kept job files and control files) in TESSARUNE_PRINT_SPOOL, the PDF
// files its cups-pdf queue makes in TESSARUNE_PRINT_OUTPUT.
class PrintingPageSpool : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_spool = qEnvironmentVariable("TESSARUNE_PRINT_SPOOL");
        m_output = qEnvironmentVariable("TESSARUNE_PRINT_OUTPUT");
        if (m_spool.isEmpty() || m_output.isEmpty()) {
            GTEST_SKIP() << "runs only under tests/print/print_spool_test.sh";
        }
    }

    // The highest job id the spooler has given, from its control files c00001, c00002, ...
    int LastJobId() const
    {
        int last = 0;
        for (const QString& name : QDir(m_spool).entryList({"c?????"}, QDir::Files)) {
            last = std::max(last, name.mid(1).toInt());
        }
        return last;
    }

    // The spooler writes a job's control file just after taking it; polls for up to a minute
    // (a busy machine) for a job beyond `before` to show.
    int LastJobIdAfter(int before) const
    {
        for (int i = 0; i < 600 && LastJobId() <= before; ++i) {
            QThread::msleep(100);
        }
        return LastJobId();
    }

    // cups-pdf writes its file before the job ends; only an empty queue means it is done.
    static void WaitForEmptyQueue()
    {
        for (int i = 0; i < 600; ++i) {
            if (RunTool("lpstat", {"-o"}).trimmed().isEmpty()) {
                return;
            }
            QThread::msleep(100);
        }
        FAIL() << "the print queue did not empty within a minute";
    }

    QString SpoolFile(const char* kind, int job, const char* suffix = "") const
    {
        return m_spool + "/" + kind + QString::number(job).rightJustified(5, '0') + suffix;
    }

    QString ProducedFile(int job) const
    {
        const QStringList found = QDir(m_output).entryList({"*job_" + QString::number(job) + ".pdf"}, QDir::Files);
        return found.size() == 1 ? m_output + "/" + found.front() : QString();
    }

    static int PageCount(const QString& pdf)
    {
        for (const QByteArray& line : RunTool("pdfinfo", {pdf}).split('\n')) {
            if (line.startsWith("Pages:")) {
                return line.mid(6).trimmed().toInt();
            }
        }
        return -1;
    }

    // True when the art's inked first row runs along the longer side of the page: the page
    // was printed landscape, whichever way the paper itself lies.
    static bool FirstRowAlongLongSide(const QString& pdf)
    {
        QTemporaryDir folder;
        RunTool("pdftoppm", {"-r", "36", "-gray", "-png", "-singlefile", pdf, folder.path() + "/page"});
        const QImage page(folder.path() + "/page.png");
        EXPECT_FALSE(page.isNull()) << pdf.toStdString();
        int inkedRows = 0;
        int inkedColumns = 0;
        std::vector<bool> columnInked(static_cast<size_t>(page.width()));
        for (int y = 0; y < page.height(); ++y) {
            bool rowInked = false;
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 160) {
                    rowInked = true;
                    columnInked[static_cast<size_t>(x)] = true;
                }
            }
            inkedRows += rowInked ? 1 : 0;
        }
        inkedColumns = static_cast<int>(std::count(columnInked.begin(), columnInked.end(), true));
        EXPECT_GT(inkedRows + inkedColumns, 0) << "blank page " << pdf.toStdString();
        const bool rowRunsAcross = inkedColumns > inkedRows;
        return rowRunsAcross == (page.width() > page.height());
    }

    QString m_spool;
    QString m_output;
};

TEST_F(PrintingPageSpool, EachPrintIsOneJobOfOnePageTitledAfterTheSourceInTheDocumentsOrientation)
{
    const struct {
        int cols;
        int rows;
        const char* name;
        bool landscape;
    } cases[] = {
        {40, 30, "wide.txt", true},
        {30, 40, "tall.txt", false},
        {20, 20, "square.txt", false},  // a square art prints portrait
    };
    // Printed through the window's "印刷(&P)", its confirmation answered OK.
    TempFolder folder;
    std::filesystem::create_directory("bin");
    folder.Write("MSG.dll", "0,\x96\xe2,,,,,,,,\r\n");
    RecordingDialogs dialogs;
    TForm1 form(folder.Path() + "/bin/tessarune");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = LastJobId();
        form.Edit5->SetText(c.name);  // names no file: only the source name changes
        form.Memo1->Lines() = FirstRowArt(c.cols, c.rows);
        dialogs.Take();
        form.Button11Click();
        EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"confirm: 確認: 印刷しますか？"});
        WaitForEmptyQueue();
        const int job = LastJobIdAfter(before);
        ASSERT_EQ(job, before + 1) << "one print, one job";

        // What the spooler received: Qt's PDF, kept by PreserveJobFiles, with real text.
        const QString received = SpoolFile("d", job, "-001");
        ASSERT_TRUE(QFile::exists(received));
        EXPECT_EQ(PageCount(received), 1);
        EXPECT_EQ(FirstRowAlongLongSide(received), c.landscape);
        const QString text = QString::fromUtf8(RunTool("pdftotext", {received, "-"}));
        const QString size = QString("Size:%1*%2").arg(c.cols).arg(c.rows);
        EXPECT_TRUE(text.contains(QString("File:") + c.name)) << text.toStdString();
        EXPECT_TRUE(text.contains(size)) << text.toStdString();
        EXPECT_TRUE(text.contains("★Velkoria")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("問").repeated(c.cols))) << text.toStdString();

        // The job's title as the spooler holds it, in the job's control file.
        QFile control(SpoolFile("c", job));
        ASSERT_TRUE(control.open(QIODevice::ReadOnly));
        EXPECT_TRUE(control.readAll().contains(QByteArray(c.name) + "★Velkoria"));

        // What the queue made of it: one page, turned as the document asks.
        const QString produced = ProducedFile(job);
        ASSERT_FALSE(produced.isEmpty()) << "no output for job " << job;
        EXPECT_EQ(PageCount(produced), 1);
        EXPECT_EQ(FirstRowAlongLongSide(produced), c.landscape);
    }
}

TEST_F(PrintingPageSpool, APrintDrawnOffTheWindowsThreadSendsWhatAPrintOnItSendsOrNothingWhenCancelled)
{
    TempFolder folder;
    std::filesystem::create_directory("bin");
    folder.Write("MSG.dll", "0,\x96\xe2,,,,,,,,\r\n");
    RecordingDialogs dialogs;
    TForm1 form(folder.Path() + "/bin/tessarune");
    form.resize(800, 600);
    form.show();
    form.Edit5->SetText("busy.txt");
    form.Memo1->Lines() = BusyArt(160, 120);
    dialogs.Take();  // what start-up said of the one-row table
    const std::string font = form.Memo1->FontName();

    // The reference: the page drawn and spooled on this thread, as printing always did.
    int before = LastJobId();
    QElapsedTimer clock;
    clock.start();
    PrintArtOn(QPrinterInfo::defaultPrinter(), form.Memo1->ConstLines(), font, "busy.txt");
    const qint64 printMs = clock.elapsed();
    WaitForEmptyQueue();
    const int referenceJob = LastJobIdAfter(before);
    ASSERT_EQ(referenceJob, before + 1);
    QFile referenceFile(SpoolFile("d", referenceJob, "-001"));
    ASSERT_TRUE(referenceFile.open(QIODevice::ReadOnly));
    const QByteArray reference = WithoutRunStamps(referenceFile.readAll());
    QFile referenceControl(SpoolFile("c", referenceJob));
    ASSERT_TRUE(referenceControl.open(QIODevice::ReadOnly));
    const QByteArray referenceOptions = referenceControl.readAll();

    // Through the window's "印刷(&P)": the first run to its end, then cancels by Esc or by the
    // button at random moments of the drawing.
    std::mt19937 moments(4242);
    int sent = 0;
    int cancelled = 0;
    for (int run = 0; run < 7; ++run) {
        const int delay = run == 0 ? -1 : run == 1 ? 0 : static_cast<int>(moments() % (2 * printMs + 1));
        SCOPED_TRACE("run " + std::to_string(run) + ", cancel at " + std::to_string(delay) + " ms");
        before = LastJobId();
        bool fired = false;
        if (delay >= 0) {
            QTimer::singleShot(delay, &form, [&form, &fired, run]() {
                fired = true;
                auto* cancel = form.findChild<QPushButton*>(QStringLiteral("CancelWork"));
                if (cancel != nullptr && cancel->isEnabled() && run % 2 == 1) {
                    QTest::mouseClick(cancel, Qt::LeftButton);
                } else {
                    QTest::keyClick(&form, Qt::Key_Escape);
                }
            });
        }
        RunEvent([&form]() { form.Button11Click(); });
        EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"confirm: 確認: 印刷しますか？"});
        EXPECT_TRUE(form.Button11->isEnabled()) << "commands come back";
        WaitForEmptyQueue();
        // The spooler has written the control file of a job it took before the command ended.
        const int last = LastJobId();
        if (last == before) {
            ++cancelled;
            EXPECT_NE(run, 0) << "a print left alone is sent";
        } else {
            ++sent;
            ASSERT_EQ(last, before + 1) << "one print, one job";
            QFile received(SpoolFile("d", last, "-001"));
            ASSERT_TRUE(received.open(QIODevice::ReadOnly));
            const QByteArray bytes = WithoutRunStamps(received.readAll());
            EXPECT_EQ(bytes.size(), reference.size());
            EXPECT_TRUE(bytes == reference) << "the spooler received other bytes than a print on the window's thread sends";
            // The job's options as the spooler keeps them: the same paper, sides and title.
            QFile control(SpoolFile("c", last));
            ASSERT_TRUE(control.open(QIODevice::ReadOnly));
            const QByteArray options = control.readAll();
            for (const QByteArray& option : {QByteArray("media"), QByteArray("sides"), QByteArray("one-sided"),
                                             QByteArray("busy.txt★Velkoria")}) {
                EXPECT_EQ(options.contains(option), referenceOptions.contains(option)) << option.toStdString();
            }
        }
        // The cancelling timer runs before the next print, however long the machine kept it.
        EXPECT_TRUE(delay < 0 || QTest::qWaitFor([&fired]() { return fired; }, 60000));
    }
    EXPECT_GE(cancelled, 1) << "a cancel sent at once stops the print";
    EXPECT_EQ(LastJobId(), referenceJob + sent);

    // Closing the window while the page is drawn stops the print too; the close question
    // comes once the command has returned (answered キャンセル here: the window stays).
    before = LastJobId();
    bool closeSent = false;
    QTimer::singleShot(0, &form, [&]() {
        closeSent = form.findChild<QPushButton*>(QStringLiteral("CancelWork")) != nullptr;
        form.close();
    });
    RunEvent([&form]() { form.Button11Click(); });
    ASSERT_TRUE(closeSent) << "the close came while the page was drawn";
    // The close sent during the drawing comes again once the command has returned.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialogs.Boxes.size() >= 2; }, 60000));
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string> {"confirm: 確認: 印刷しますか？",
                                                          "ask: 文書は変更されています。保存しますか？"}));
    EXPECT_TRUE(form.isVisible());
    WaitForEmptyQueue();
    EXPECT_EQ(LastJobId(), before) << "nothing was sent";
    std::printf("print: reference %lld ms on the window's thread; %d runs sent, %d cancelled\n",
                static_cast<long long>(printMs), sent, cancelled);
}
