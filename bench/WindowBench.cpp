// The window's longest stretch without handling events while long commands run, and its
// memory with a huge art. Prints figures; asserts nothing.
//
// A timer that should fire every 2 ms notes the longest gap between two of its ticks from
// the moment a command starts until the window has been idle for a while after it: that gap
// is the longest time the user-interface thread was busy, when the window could neither
// repaint nor take a key. Commands measured, as the window's handlers run them:
// choosing the picture (it is loaded and shown), converting it at block size 1 and at its
// default block size, opening the art text file of the block-1 conversion and saving it
// back from the text area's menu, the two trims,
// the JPEG export, with the block-1 art in the text area each size of the font button, a
// jump to the text's end, a page up and typing there (key events as the keyboard sends
// them), printing the block-1 art and the default-block art, classifying every
// drawable character of code page 932 on the table-building page, applying the set file on
// the settings page, and the table editor's measuring and save. Printing and classifying are
// measured twice: as the window ran them before, on its own thread (PrintArt, ClassifyText
// called directly: what 印刷(&P) and 分類 ran), and through their handlers now.
//
// Printing prints to the default printer, so the bench prints only to the private PDF queue
// of tests/print/print_spool_test.sh --run (it names the queue's spool folder in
// TESSARUNE_PRINT_SPOOL); each job is cancelled on the queue once measured, so that the
// queue's own conversion of it does not load the machine during the next measurement.
//
// usage: WindowBench SETFILE PICTURE      (run in a scratch folder: it writes there)

#include "app/Dialogs.h"
#include "app/TextView.h"
#include "app/Unit1.h"
#include "bench/BenchFolder.h"
#include "bench/ProcessMemory.h"
#include "app/printing/Printing.h"
#include "document/ArtRender.h"
#include "glyph/TableBuilder.h"
#include "platform/FileNames.h"
#include "platform/ShiftJis.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Runs the command as its own event and returns the longest gap, in milliseconds, between
// ticks of a 2 ms timer until 300 ms have passed after the command (the text area is given
// the whole document as the command's event ends).
double LongestBusyStretch(const std::function<void()>& command)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    qint64 commandEnded = -1;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (commandEnded >= 0 && now - commandEnded > 300) {
            loop.quit();
        }
    });
    QTimer::singleShot(0, &loop, [&]() {
        RunEvent(command);
        commandEnded = clock.elapsed();
    });
    tick.start();
    last = clock.elapsed();
    loop.exec();
    return static_cast<double>(longest);
}

// Answers every confirmation with OK and prints the other boxes.
class AnsweringDialogs final : public DialogService {
public:
    void Information(const std::string& text) override { std::printf("  (box: %s)\n", text.c_str()); }
    bool Confirm(const std::string&, const std::string&) override { return true; }
    SaveAnswer AskSave(const std::string&) override { return SaveAnswer::No; }
    bool AskYesNo(const std::string&, bool) override { return true; }
    void Error(const std::string& text) override { std::printf("  (error: %s)\n", text.c_str()); }
    bool ChoosePrinter(QPrinter&, QWidget*) override { return true; }  // the default printer as set up
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: WindowBench SETFILE PICTURE   (run in a scratch folder)\n");
        return 2;
    }
    const std::string picture = PrepareBenchFolder(argv[1], argv[2]);
    TForm1 form(BenchExecutablePath());
    form.resize(1000, 700);
    form.show();
    // Converted art is saved beside the picture, as the settings page's second choice does.
    form.RadioGroup1->SetItemIndex(1);

    auto report = [&form](const char* what, double ms) {
        std::printf("%-40s longest busy stretch %6.0f ms (document now %llu bytes)\n", what, ms,
                    static_cast<unsigned long long>(form.Memo1->ConstLines().ByteLength()));
    };
    report("choosing the picture", LongestBusyStretch([&]() { form.Edit2->SetText(picture); }));
    const int defaultBlock = form.SpinEdit2->Value();
    form.SetBlockRange(1, 1, 100, 0);
    report("converting at block size 1", LongestBusyStretch([&]() { form.Button2Click(); }));
    const std::string art = ChangeFileExt(picture, ".txt");
    const double artMiB = static_cast<double>(std::filesystem::file_size(art)) / (1024.0 * 1024.0);
    const double pictureMiB = form.Picture.Width() * 3.0 * form.Picture.Height() / (1024.0 * 1024.0);
    std::printf("memory with the block-1 art in the window: %.0f MiB now, %.0f MiB at peak; budget 2.5 x %.0f MiB "
                "art + 3 x %.0f MiB picture = %.0f MiB\n",
                StatusMiB("VmRSS:"), StatusMiB("VmHWM:"), artMiB, pictureMiB, 2.5 * artMiB + 3 * pictureMiB);
    std::filesystem::rename(art, "art.txt");
    form.SetBlockRange(1, defaultBlock, 100, 0);
    report("converting at the default block size", LongestBusyStretch([&]() { form.Button2Click(); }));
    report("opening the block-1 art", LongestBusyStretch([&]() { form.Edit5->SetText("art.txt"); }));
    // The text area's menu save writes the 48 MB art back over its file, on the window's thread.
    report("saving the art (the text area's 保存(&S))", LongestBusyStretch([&]() { form.Save1Click(); }));
    // The trims want a rectangle with two short lines, as a user makes them by editing: the
    // art with line 1000 cut to half its length and line 3000 to a third.
    {
        Document shaped = form.Memo1->ConstLines();
        shaped.Replace(1000, std::string(shaped.FullLine(1000).substr(0, shaped.LineLength(1000) / 4 * 2)));
        shaped.Replace(3000, std::string(shaped.FullLine(3000).substr(0, shaped.LineLength(3000) / 6 * 2)));
        shaped.SaveToFile("trim.txt");
    }
    // The art to trim opened before each command, its showing left to settle unmeasured.
    auto reopen = [&form]() {
        LongestBusyStretch([&form]() {
            form.Edit5->SetText("*.txt");
            form.Edit5->SetText("trim.txt");
        });
    };
    reopen();
    report("keep front (前残す)", LongestBusyStretch([&]() { form.F1Click(); }));
    reopen();
    report("keep back (後残す)", LongestBusyStretch([&]() { form.R1Click(); }));
    LongestBusyStretch([&form]() { form.Edit5->SetText("art.txt"); });
    report("JPEG export (保存(&S))", LongestBusyStretch([&]() { form.Button10Click(); }));
    // The text area with the block-1 art shown: the font button steps through its four sizes,
    // then keys go to the text area.
    for (int i = 0; i < 4; ++i) {
        const double ms = LongestBusyStretch([&form]() { form.Button14Click(); });
        const std::string what = "font button (Button14) to " + std::to_string(form.Memo1->FontSize()) + " points";
        report(what.c_str(), ms);
    }
    TextView* area = form.Memo1->Widget();
    area->setFocus();
    auto key = [area](Qt::Key k, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(area, &press);
    };
    report("Ctrl+End in the text area", LongestBusyStretch([&]() { key(Qt::Key_End, Qt::ControlModifier); }));
    report("PageUp in the text area", LongestBusyStretch([&]() { key(Qt::Key_PageUp, Qt::NoModifier); }));
    report("End in the text area", LongestBusyStretch([&]() { key(Qt::Key_End, Qt::NoModifier); }));
    report("typing a character there", LongestBusyStretch([&]() { key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
    report("a handler reading the typed document", LongestBusyStretch([&]() { form.Memo1->ConstLines(); }));
    // Paging through the whole art from its start, each page painted: the time a page takes
    // and the memory the text area keeps for the rows it has shown.
    key(Qt::Key_Home, Qt::ControlModifier);
    const double before = StatusMiB("VmRSS:");
    QElapsedTimer paging;
    paging.start();
    int pages = 0;
    qint64 slowestPage = 0;
    while (area->Caret().row + 1 < form.Memo1->ConstLines().RowCount()) {
        QElapsedTimer page;
        page.start();
        key(Qt::Key_PageDown, Qt::NoModifier);
        area->viewport()->repaint();
        slowestPage = std::max(slowestPage, page.elapsed());
        ++pages;
    }
    std::printf("paging through the art: %d pages in %lld ms, slowest page %lld ms; memory %.0f MiB before, %.0f MiB "
                "after\n",
                pages, paging.elapsed(), slowestPage, before, StatusMiB("VmRSS:"));
    // The parts of a command that stay on the window's thread, one by one.
    QElapsedTimer part;
    part.start();
    const std::string text = form.Memo1->ConstLines().Text();
    std::printf("  the art's text (%zu bytes) taken whole: %lld ms\n", text.size(), part.restart());
    form.Memo1->RefreshView();
    std::printf("  the text area given the whole art: %lld ms\n", part.restart());

    AnsweringDialogs dialogs;
    SetDialogs(&dialogs);
    const bool privateQueue = qEnvironmentVariableIsSet("TESSARUNE_PRINT_SPOOL") && !QPrinterInfo::defaultPrinter().isNull();
    auto print = [&](const std::string& what) {
        if (!privateQueue) {
            std::printf("%-40s skipped: no private PDF queue (run under tests/print/print_spool_test.sh --run)\n",
                        ("printing " + what).c_str());
            return;
        }
        const std::string name = ArtSourceName(form.Edit5->Text(), form.Edit2->Text());
        report(("printing " + what + ", before").c_str(), LongestBusyStretch([&]() {
                   PrintArt(form.Memo1->ConstLines(), form.Memo1->FontName(), name);
               }));
        QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a")});
        report(("printing " + what + ", 印刷(&P)").c_str(), LongestBusyStretch([&]() { form.Button11Click(); }));
        QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a")});
    };
    print("the block-1 art");
    LongestBusyStretch([&form, &picture]() { form.Edit5->SetText(ChangeFileExt(picture, ".txt")); });
    print("the default-block art");

    // The table-building page: every drawable character of code page 932 classified.
    const std::string characters = DrawableCp932Characters(form.Cell);
    const CharacterTable table = form.Table;
    report("classifying all of code page 932, before", LongestBusyStretch([&]() {
               ClassifyText(form.Cell, form.GlyphCellSize, form.Table, characters);
           }));
    form.Table = table;
    QGuiApplication::clipboard()->setText(QString::fromStdString(SjisToUtf8(characters)));
    report("classifying all of code page 932, 分類", LongestBusyStretch([&]() { form.Button17Click(); }));
    form.Table = table;
    // The settings page applying the set file (it is loaded again), the table editor's
    // measuring of one character and its save of the set file.
    report("applying the set file (設定)", LongestBusyStretch([&]() { form.Button7Click(); }));
    report("measuring one character (表の編集)", LongestBusyStretch([&]() { form.Button1Click(); }));
    report("saving the set file (表の保存)", LongestBusyStretch([&]() { form.Button8Click(); }));
    SetDialogs(nullptr);
    return 0;
}
