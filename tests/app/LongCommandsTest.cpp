// The long commands run their work off the window's thread: while it runs the window's
// commands are disabled and Esc or キャンセル stops it. Each command is run to its end once
// for reference, then again and again with a cancel sent at a random moment: every run must
// end either exactly as the reference did or with everything exactly as it was before.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "document/JpegExport.h"
#include "document/TrimCommands.h"
#include "glyph/TableBuilder.h"
#include "platform/ShiftJis.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

// Rows of one character each, light to dark; the last level is 32, the density of "漢" that
// start-up measures, so start-up shows no box.
std::string FixtureSet()
{
    std::string set;
    for (int r = 0; r <= 30; ++r) {
        set += std::to_string(r == 30 ? 32 : r) + ",\x88" + std::string(1, static_cast<char>(0x9F + r)) + "," +
               "\x88" + std::string(1, static_cast<char>(0xC0 + r)) + ",,,,,,,\r\n";
    }
    return set;
}

// What the window looked like during the work, as seen by the cancelling timer.
struct Seen {
    bool fired = false;
    bool stripShown = false;
    bool convertEnabled = true;
    bool exportEnabled = true;
};

class LongCommandsTest : public ::testing::Test {
protected:
    LongCommandsTest()
    {
        std::filesystem::create_directory("bin");
        folder.Write("MSG.dll", FixtureSet());
        // Noise on a gradient, 4000 x 3000: converting at block 1 takes long enough to be
        // cancelled however fast the machine.
        QImage picture(4000, 3000, QImage::Format_RGB32);
        std::mt19937 noise(7);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const int v = std::clamp(x * 255 / picture.width() + static_cast<int>(noise() % 61) - 30, 0, 255);
                picture.setPixel(x, y, qRgb(v, (v + y) & 255, 255 - v));
            }
        }
        picture.save("big.bmp", "BMP");
        QImage small(30, 20, QImage::Format_RGB32);
        small.fill(qRgb(90, 90, 90));
        small.save("small.bmp", "BMP");
        form = std::make_unique<TForm1>(folder.Path() + "/bin/tessarune");
        form->resize(800, 600);
        form->show();
    }

    // Sends the cancel after `delay` ms, by Esc or by the button, remembering what the
    // window showed at that moment.
    void CancelAfter(int delay, bool byButton, Seen& seen)
    {
        QTimer::singleShot(delay, form.get(), [this, byButton, &seen]() {
            seen.fired = true;
            auto* cancel = form->findChild<QPushButton*>(QStringLiteral("CancelWork"));
            seen.stripShown = cancel != nullptr && cancel->isVisible();
            seen.convertEnabled = form->Button2->isEnabled();
            seen.exportEnabled = form->Button10->isEnabled();
            // To look at the window while the work runs: TESSARUNE_SCREENSHOT=picture.png.
            if (const QByteArray shot = qgetenv("TESSARUNE_SCREENSHOT"); !shot.isEmpty() && seen.stripShown) {
                form->grab().save(QString::fromLocal8Bit(shot));
            }
            if (cancel != nullptr && byButton) {
                QTest::mouseClick(cancel, Qt::LeftButton);
            } else {
                QTest::keyClick(form.get(), Qt::Key_Escape);
            }
        });
    }

    // Lets a timer that fired after the command ended run, so it does not outlive the test
    // (however long a busy machine keeps it waiting; the bound only ends a hang).
    void Settle(const Seen& seen)
    {
        EXPECT_TRUE(QTest::qWaitFor([&seen]() { return seen.fired; }, 60000)) << "the cancelling timer never ran";
    }

    TempFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(LongCommandsTest, ConversionFinishesAsBeforeOrLeavesEverythingAsItWas)
{
    const std::string before = "\x88\x9f\x88\x9f\r\n";
    auto prepare = [&]() {
        RunEvent([&]() { form->Edit2->SetText("small.bmp"); });
        RunEvent([&]() { form->Edit2->SetText("big.bmp"); });
        form->SetBlockRange(1, 1, 100, 0);  // block size 1: one character a pixel
        form->Picture = {};
        RunEvent([&]() { form->LoadSourceImage("small.bmp"); });
        form->Memo1->Lines().SetText(before);
        form->History.MarkSaved("before.txt", form->Memo1->ConstLines());  // nothing to ask about
        form->TabSet1->SetTabIndex(0);
        form->Random.Seed(99);
    };
    prepare();
    RunEvent([&]() { form->Button2Click(); });
    ASSERT_TRUE(dialogs.Boxes.empty());
    const std::string converted = form->Memo1->ConstLines().Text();
    ASSERT_EQ(converted.size(), 3000u * (8000 + 2));
    const int nextDraw = form->Random.Next(1000000);
    RandomGenerator seeded;
    seeded.Seed(99);
    const int untouchedDraw = seeded.Next(1000000);

    std::mt19937 moments(12345);
    int cancelled = 0;
    int finished = 0;
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        prepare();
        Seen seen;
        const int delay = run == 0 ? 0 : static_cast<int>(moments() % 400);
        CancelAfter(delay, run % 2 == 1, seen);
        RunEvent([&]() { form->Button2Click(); });
        const bool cancelledRun = form->Memo1->ConstLines().Text() == before;
        if (cancelledRun) {
            ++cancelled;
            EXPECT_EQ(form->Image1->Width(), 30) << "the picture shown before stays";
            EXPECT_EQ(form->Random.Next(1000000), untouchedDraw) << "no draw was taken";
            EXPECT_EQ(form->TabSet1->TabIndex(), 0);
            EXPECT_TRUE(seen.stripShown);
            EXPECT_FALSE(seen.convertEnabled) << "no other command while the work runs";
        } else {
            ++finished;
            EXPECT_EQ(form->Memo1->ConstLines().Text(), converted) << "cancel at " << delay << " ms";
            EXPECT_EQ(form->Image1->Width(), 4000);
            EXPECT_EQ(form->Random.Next(1000000), nextDraw);
            EXPECT_EQ(form->TabSet1->TabIndex(), 1);
        }
        EXPECT_TRUE(form->Button2->isEnabled()) << "commands come back";
        EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("CancelWork")), nullptr);
        EXPECT_TRUE(dialogs.Boxes.empty());
        Settle(seen);
    }
    EXPECT_GE(cancelled, 1) << "a cancel sent at once stops the work";
    std::printf("conversion: %d of 8 runs cancelled, %d finished\n", cancelled, finished);
}

// Choosing a picture decodes it off the window's thread: a cancel leaves the picture shown,
// its panels and the block range as they were; a decoding run to its end shows the new one.
TEST_F(LongCommandsTest, ChoosingAPictureShowsItOrKeepsThePictureShown)
{
    ASSERT_TRUE(QImage("big.bmp").save("big.jpg", "JPEG", 90));
    std::mt19937 moments(31);
    int cancelled = 0;
    int finished = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RunEvent([&]() { form->Edit2->SetText("small.bmp"); });
        ASSERT_EQ(form->Image1->Width(), 30);
        const std::string panel17 = form->Panel17->Caption();
        const std::string panel6 = form->Panel6->Caption();
        const int block = form->SpinEdit2->Value();
        Seen seen;
        CancelAfter(run == 0 ? 0 : static_cast<int>(moments() % 200), run % 2 == 1, seen);
        RunEvent([&]() { form->Edit2->SetText("big.jpg"); });
        if (form->Image1->Width() == 30) {
            ++cancelled;
            EXPECT_EQ(form->Panel17->Caption(), panel17);
            EXPECT_EQ(form->Panel6->Caption(), panel6);
            EXPECT_EQ(form->SpinEdit2->Value(), block);
            EXPECT_EQ(form->Picture.Width(), 30);
        } else {
            ++finished;
            EXPECT_EQ(form->Image1->Width(), 4000);
            EXPECT_EQ(form->Picture.Width(), 4000);
            EXPECT_EQ(form->Panel17->Caption(), "big.jpg");
        }
        EXPECT_TRUE(dialogs.Boxes.empty());
        Settle(seen);
    }
    EXPECT_GE(cancelled, 1);
    std::printf("choosing: %d of 6 runs cancelled, %d finished\n", cancelled, finished);
}

// With "save beside the picture" chosen, the work writes the art beside the picture too: a
// cancel before the art is whole writes nothing; once the save has begun the command runs to
// its end, and the document counts as saved.
TEST_F(LongCommandsTest, SavingBesideThePictureWritesTheWholeArtOrNothing)
{
    const std::string before = "\x88\x9f\r\n";
    const std::string oldArt = "old art\r\n";
    auto prepare = [&]() {
        RunEvent([&]() { form->Edit2->SetText("small.bmp"); });
        RunEvent([&]() { form->Edit2->SetText("big.bmp"); });
        form->SetBlockRange(1, 1, 100, 0);
        form->RadioGroup1->SetItemIndex(1);
        form->Memo1->Lines().SetText(before);
        form->History.MarkSaved("before.txt", form->Memo1->ConstLines());
        form->TabSet1->SetTabIndex(0);
        form->Random.Seed(5);
        folder.Write("big.txt", oldArt);
    };
    prepare();
    // The art of another run is replaced only when the user agrees; from then on this run's
    // own file is replaced unasked.
    dialogs.ReplaceAnswers = {ReplaceAnswer::Yes};
    RunEvent([&]() { form->Button2Click(); });
    ASSERT_EQ(dialogs.Take(), std::vector<std::string> {"replace: ファイル big.txt は既にあります。上書きしますか？"});
    const std::string converted = form->Memo1->ConstLines().Text();
    ASSERT_EQ(folder.Read("big.txt"), converted);
    EXPECT_FALSE(form->History.Unsaved(form->Memo1->ConstLines()));

    std::mt19937 moments(777);
    int cancelled = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        prepare();
        Seen seen;
        CancelAfter(run == 0 ? 0 : static_cast<int>(moments() % 500), run % 2 == 1, seen);
        RunEvent([&]() { form->Button2Click(); });
        if (form->Memo1->ConstLines().Text() == before) {
            ++cancelled;
            EXPECT_EQ(folder.Read("big.txt"), oldArt) << "nothing written";
        } else {
            EXPECT_EQ(form->Memo1->ConstLines().Text(), converted);
            EXPECT_EQ(folder.Read("big.txt"), converted);
            EXPECT_FALSE(form->History.Unsaved(form->Memo1->ConstLines()));
            EXPECT_EQ(form->TabSet1->TabIndex(), 1);
        }
        EXPECT_TRUE(dialogs.Boxes.empty());
        Settle(seen);
    }
    EXPECT_GE(cancelled, 1);

    // A save that fails still shows the art, then gives the save's message; the tab stays.
    prepare();
    std::filesystem::remove("big.txt");
    std::filesystem::create_directory("big.txt");
    RunEvent([&]() { form->Button2Click(); });
    EXPECT_EQ(form->Memo1->ConstLines().Text(), converted);
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes[0], "error: ファイル big.txt を作成できません。big.txt はフォルダです");
    EXPECT_EQ(form->TabSet1->TabIndex(), 0);
}

// Opening an art text file reads it off the window's thread: a cancelled opening keeps the
// document; one run to its end shows the file's bytes and counts them as saved.
TEST_F(LongCommandsTest, OpeningShowsTheWholeFileOrKeepsTheDocument)
{
    // 48 MB of art: long enough to read that a cancel sent at once stops it.
    std::string art;
    const std::string row = [] {
        std::string r;
        for (int i = 0; i < 4000; ++i) {
            r += "\x88\x9f";
        }
        return r + "\r\n";
    }();
    for (int i = 0; i < 6000; ++i) {
        art += row;
    }
    folder.Write("art.txt", art);
    const std::string before = "\x88\xa0\r\n";
    std::mt19937 moments(4242);
    int cancelled = 0;
    int finished = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        form->TabSet1->SetTabIndex(1);
        RunEvent([&]() { form->Edit5->SetText("Panel17"); });
        form->Memo1->Lines().SetText(before);
        form->History.MarkSaved("before.txt", form->Memo1->ConstLines());
        form->Panel17->SetCaption("before");
        Seen seen;
        CancelAfter(run == 0 ? 0 : static_cast<int>(moments() % 150), run % 2 == 1, seen);
        RunEvent([&]() { form->Edit5->SetText("art.txt"); });
        if (form->Memo1->ConstLines().Text() == before) {
            ++cancelled;
            EXPECT_EQ(form->Panel17->Caption(), "before");
        } else {
            ++finished;
            EXPECT_EQ(form->Memo1->ConstLines().Text(), art);
            EXPECT_EQ(form->Panel17->Caption(), "art.txt");
            EXPECT_FALSE(form->History.Unsaved(form->Memo1->ConstLines()));
            Document restored = form->Memo1->ConstLines();
            ASSERT_TRUE(form->History.Undo(restored));
            EXPECT_EQ(restored.Text(), before) << "the document before the opening is the way back";
        }
        EXPECT_TRUE(dialogs.Boxes.empty());
        Settle(seen);
    }
    EXPECT_GE(cancelled, 1);
    std::printf("opening: %d of 6 runs cancelled, %d finished\n", cancelled, finished);
}

// The text area's saves write off the window's thread and cannot be cancelled once begun:
// whatever Esc or キャンセル do meanwhile, the file ends up holding the whole document, which
// then counts as saved.
TEST_F(LongCommandsTest, SavingTheTextWritesItWholeWhateverTheCancel)
{
    std::string art;
    const std::string row = std::string(8000, '\x88').replace(1, 1, "\x9f") + "\r\n";
    for (int i = 0; i < 6000; ++i) {
        art += row;
    }
    folder.Write("art.txt", "old\r\n");
    form->TabSet1->SetTabIndex(1);
    RunEvent([&]() { form->Edit5->SetText("art.txt"); });
    std::mt19937 moments(99);
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        form->Memo1->Lines().SetText(art + std::to_string(run));
        ASSERT_TRUE(form->History.Unsaved(form->Memo1->ConstLines()));
        Seen seen;
        CancelAfter(static_cast<int>(moments() % 80), run % 2 == 1, seen);
        RunEvent([&]() { run < 2 ? form->Save1Click() : form->A1Click(); });
        const std::string name = run < 2 ? "art.txt" : "art" + std::string(run == 2 ? "01" : "02") + ".txt";
        EXPECT_EQ(folder.Read(name), art + std::to_string(run)) << name;
        EXPECT_FALSE(form->History.Unsaved(form->Memo1->ConstLines()));
        EXPECT_TRUE(dialogs.Boxes.empty());
        Settle(seen);
    }
}

TEST_F(LongCommandsTest, ConversionTakesThePictureShownUntilItsFileChanges)
{
    // A file written just now is not trusted to be unchanged (its time may not have moved).
    std::filesystem::last_write_time("small.bmp", std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    RunEvent([&]() { form->Edit2->SetText("small.bmp"); });
    form->SetBlockRange(1, 1, 100, 0);
    // The picture shown stands for its unchanged file: a 10 x 4 one in place of the 30 x 20.
    QImage shown(10, 4, QImage::Format_RGB32);
    shown.fill(qRgb(200, 200, 200));
    form->Picture = SourcePicture(shown, PictureKind::Bitmap);
    RunEvent([&]() { form->Button2Click(); });
    EXPECT_EQ(form->Memo1->ConstLines().LineCount(), 4) << "the file was not decoded again";
    EXPECT_EQ(form->Memo1->ConstLines().LineLength(0), 20);

    QImage changed(12, 6, QImage::Format_RGB32);
    changed.fill(qRgb(90, 90, 90));
    changed.save("small.bmp", "BMP");
    RunEvent([&]() { form->Button2Click(); });
    EXPECT_EQ(form->Memo1->ConstLines().LineCount(), 6) << "a changed file is decoded again";
    EXPECT_EQ(form->Image1->Width(), 12);
    EXPECT_TRUE(dialogs.Boxes.empty());
}

TEST_F(LongCommandsTest, ClosingTheWindowStopsTheWorkThenAsksTheCloseQuestion)
{
    struct Case {
        SaveAnswer answer;
        bool staysOpen;
    };
    for (const Case c : {Case{SaveAnswer::Cancel, true}, Case{SaveAnswer::No, false}}) {
        SCOPED_TRACE(c.staysOpen ? "cancel" : "no");
        RunEvent([&]() { form->Edit2->SetText("big.bmp"); });
        form->SetBlockRange(1, 1, 100, 0);
        const std::string before = "\x88\x9f\x88\x9f\r\n";
        form->Memo1->Lines().SetText(before);  // never saved: closing would drop it
        form->Picture = {};                   // the work decodes the file again
        // The conversion asks first (the text is work by hand): いいえ converts over it.
        dialogs.SaveAnswers = {SaveAnswer::No, c.answer};
        bool closeSent = false;
        QTimer::singleShot(0, form.get(), [&]() {
            closeSent = form->findChild<QPushButton*>(QStringLiteral("CancelWork")) != nullptr;
            form->close();
        });
        RunEvent([&]() { form->Button2Click(); });
        ASSERT_TRUE(closeSent) << "the close came while the conversion ran";
        EXPECT_EQ(form->Memo1->ConstLines().Text(), before) << "the conversion was stopped";
        EXPECT_TRUE(form->isVisible()) << "no window closes under a running command";
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"ask: 文書は変更されています。保存しますか？"});
        // The close sent during the work comes again once the command has returned.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return !dialogs.Boxes.empty(); }, 60000));
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"ask: 文書は変更されています。保存しますか？"});
        EXPECT_EQ(form->isVisible(), c.staysOpen);
        EXPECT_EQ(form->Memo1->ConstLines().Text(), before);
        form->show();
    }
}

TEST_F(LongCommandsTest, ExportWritesTheWholePictureOrNothing)
{
    // 4000 x 3000 characters of two kinds in bands.
    std::string line;
    for (int c = 0; c < 4000; ++c) {
        line += (c / 50) % 2 == 0 ? "\x88\x9f" : "\x88\xbd";
    }
    Document art;
    for (int r = 0; r < 3000; ++r) {
        art.Append(line);
    }
    const std::string expected = EncodeJpeg(RenderArtPicture(art, form->Memo1->FontName(), "Panel17"));
    form->Memo1->Lines() = art;
    form->Edit5->SetText("Panel17");
    // Exported once whole, so the file is this run's export of this art, replaced unasked.
    RunEvent([&]() { form->Button10Click(); });
    ASSERT_EQ(folder.Read("Panel17_P.Jpg"), expected);

    std::mt19937 moments(54321);
    int cancelled = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        folder.Write("Panel17_P.Jpg", "the picture exported before");
        Seen seen;
        CancelAfter(run == 0 ? 0 : static_cast<int>(moments() % 300), run % 2 == 1, seen);
        RunEvent([&]() { form->Button10Click(); });
        const std::string written = folder.Read("Panel17_P.Jpg");
        if (written == "the picture exported before") {
            ++cancelled;
            EXPECT_FALSE(seen.exportEnabled);
        } else {
            EXPECT_TRUE(written == expected) << "the whole picture, as rendered directly";
        }
        EXPECT_EQ(form->Memo1->ConstLines().LineCount(), 3000);
        EXPECT_TRUE(form->Button10->isEnabled());
        EXPECT_TRUE(dialogs.Boxes.empty());
        Settle(seen);
    }
    std::printf("export: %d of 6 runs cancelled\n", cancelled);
}

TEST_F(LongCommandsTest, TrimsCutTheWholeDocumentOrLeaveIt)
{
    // 3000 lines of 8000 bytes with two short lines, the shape a trim expects.
    Document art;
    const std::string full(8000, 'a');
    for (int r = 0; r < 3000; ++r) {
        art.Append(r == 1000 ? std::string(5000, 'b') : r == 2000 ? std::string(3000, 'c') : full);
    }
    const std::string before = art.Text();
    const struct {
        const char* what;
        void (TForm1::*command)();
        void (*trim)(Document&, const TrimProgress&);
    } trims[] = {{"keep front", &TForm1::F1Click, &KeepFront}, {"keep back", &TForm1::R1Click, &KeepBack}};
    std::mt19937 moments(777);
    for (const auto& t : trims) {
        SCOPED_TRACE(t.what);
        Document reference = art;
        t.trim(reference, {});
        const std::string trimmed = reference.Text();
        ASSERT_NE(trimmed, before);
        for (int run = 0; run < 4; ++run) {
            form->Memo1->Lines() = art;
            Seen seen;
            CancelAfter(run == 0 ? 0 : static_cast<int>(moments() % 200), run % 2 == 1, seen);
            RunEvent([&]() { (form.get()->*t.command)(); });
            const std::string now = form->Memo1->ConstLines().Text();
            EXPECT_TRUE(now == before || now == trimmed) << "run " << run;
            EXPECT_TRUE(form->Memo1->Visible());
            EXPECT_TRUE(dialogs.Boxes.empty());
            Settle(seen);
        }
    }
}

TEST_F(LongCommandsTest, TableBuildingFilesEveryCharacterOrNothing)
{
    // Every character of code page 932 the font draws: classifying them takes long enough to
    // be cancelled however fast the machine.
    const std::string characters = DrawableCp932Characters(form->Cell);
    ASSERT_GT(characters.size(), 10000u);
    // The cell's pixels: each measurement leaves its drawing there.
    auto cellPixels = [this]() {
        std::vector<bool> black;
        for (int y = 0; y < MeasuringCell::kHeight; ++y) {
            for (int x = 0; x < MeasuringCell::kWidth; ++x) {
                black.push_back(form->Cell.IsBlack(x, y));
            }
        }
        return black;
    };
    auto cellTexts = [](const CharacterTable& table) {
        std::vector<std::string> texts;
        for (const auto& row : table.KanjiTable) {
            texts.insert(texts.end(), row.begin(), row.end());
        }
        return texts;
    };
    // Filed on top of what the table holds, so a pass that took over the table half-way shows.
    const CharacterTable before = form->Table;
    const std::vector<bool> cellBefore = cellPixels();
    // The reference: the pass run directly on the window's thread, as the page ran it.
    CharacterTable reference = before;
    ClassifyText(form->Cell, form->GlyphCellSize, reference, characters);
    const std::vector<bool> cellAfter = cellPixels();
    ASSERT_NE(cellTexts(reference), cellTexts(before));
    auto restoreCell = [this, &cellBefore]() {
        for (int y = 0; y < MeasuringCell::kHeight; ++y) {
            for (int x = 0; x < MeasuringCell::kWidth; ++x) {
                form->Cell.SetPixel(x, y, cellBefore[static_cast<size_t>(y * MeasuringCell::kWidth + x)]);
            }
        }
    };
    restoreCell();

    std::mt19937 moments(2468);
    int cancelled = 0;
    int finished = 0;
    for (int run = 0; run < 8; ++run) {
        const int delay = run == 0 ? -1 : run == 1 ? 0 : static_cast<int>(moments() % 900);
        SCOPED_TRACE("run " + std::to_string(run) + ", cancel at " + std::to_string(delay) + " ms");
        form->Table = before;
        RunEvent([&]() { form->Edit6->SetText("Edit6"); });
        QGuiApplication::clipboard()->setText(QString::fromStdString(SjisToUtf8(characters)));
        Seen seen;
        if (delay >= 0) {
            CancelAfter(delay, run % 2 == 1, seen);
        }
        RunEvent([&]() { form->Button17Click(); });
        if (cellTexts(form->Table) == cellTexts(before)) {
            ++cancelled;
            EXPECT_NE(run, 0) << "a pass left alone runs to its end";
            EXPECT_TRUE(cellPixels() == cellBefore) << "the measuring cell is as it was";
            EXPECT_EQ(form->Edit6->Text(), "Edit6") << "the paste box is as it was";
            EXPECT_TRUE(dialogs.Boxes.empty()) << "no \"OK ! !\" for a cancelled pass";
            EXPECT_FALSE(seen.convertEnabled) << "no other command while the work runs";
        } else {
            ++finished;
            EXPECT_TRUE(cellTexts(form->Table) == cellTexts(reference)) << "filed as on the window's thread";
            EXPECT_TRUE(cellPixels() == cellAfter);
            EXPECT_EQ(form->Edit6->Text(), characters);
            EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"info: OK ! !"});
            restoreCell();  // for the next run
        }
        EXPECT_EQ(form->Table.KanjiLevels, before.KanjiLevels);
        EXPECT_EQ(form->Table.MaxRow, before.MaxRow);
        EXPECT_TRUE(form->Button17->isEnabled()) << "commands come back";
        EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("CancelWork")), nullptr);
        if (delay >= 0) {
            Settle(seen);
        }
    }
    EXPECT_GE(cancelled, 1) << "a cancel sent at once stops the pass";
    EXPECT_GE(finished, 1);
    std::printf("table building: %d of 8 runs cancelled, %d finished\n", cancelled, finished);
}

namespace {

// Raised on the window's side and waited for by a work of the test: the work wakes when it is
// raised. The bound of a minute only ends a hang (the test then fails on what did not happen).
class Signal {
public:
    void Raise()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_raised = true;
        }
        m_wake.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::minutes(1), [this]() { return m_raised; });
    }
    bool Raised()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_raised;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_raised = false;
};

}  // namespace

TEST_F(LongCommandsTest, ACancelBeforeTheWorkCommitsStopsItOneAfterIsIgnored)
{
    // Work that commits (a print handed to the spooler) in its middle; the Esc comes while it
    // is in its first stretch or in its second, each stretch waiting for the Esc to be sent.
    // The window's side sends the Esc once the strip shows (and, after the commit, once its
    // キャンセル is off), so the order holds however slow the machine.
    for (const bool cancelAfterCommit : {false, true}) {
        SCOPED_TRACE(cancelAfterCommit ? "cancel after the commit" : "cancel before the commit");
        std::atomic<bool> committed{false};
        std::atomic<bool> ranToItsEnd{false};
        Signal escSent;
        bool buttonOff = false;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, form.get(), [&]() {
            auto* cancel = form->findChild<QPushButton*>(QStringLiteral("CancelWork"));
            if (cancel == nullptr || !cancel->isVisible() || (cancelAfterCommit && (!committed || cancel->isEnabled()))) {
                return;
            }
            watch.stop();
            buttonOff = !cancel->isEnabled();
            QTest::keyClick(form.get(), Qt::Key_Escape);
            escSent.Raise();
        });
        watch.start();
        const bool done = RunInBackground(*form, nullptr, [&](WorkProgress& progress) {
            progress.Step(10);
            if (!cancelAfterCommit) {
                escSent.Wait();
            }
            progress.Step(40);
            progress.Commit();
            committed = true;
            if (cancelAfterCommit) {
                escSent.Wait();
            }
            progress.Step(90);
            ranToItsEnd = true;
        });
        watch.stop();
        EXPECT_TRUE(escSent.Raised()) << "the Esc was sent while the work ran";
        EXPECT_EQ(done, cancelAfterCommit);
        EXPECT_EQ(committed.load(), cancelAfterCommit);
        EXPECT_EQ(ranToItsEnd.load(), cancelAfterCommit);
        EXPECT_EQ(buttonOff, cancelAfterCommit) << "キャンセル is off once the work cannot be stopped";
        EXPECT_TRUE(form->Button2->isEnabled());
    }
}

TEST_F(LongCommandsTest, ASecondWorkWhileOneRunsIsRefused)
{
    // A command that reaches its work while another one's runs (by a key, a menu or a timer
    // that got through) is refused at once, as if cancelled: two works never share the
    // document, the table or the measuring cell.
    bool triedWhileRunning = false;
    bool secondDone = true;
    std::atomic<bool> secondRan{false};
    Signal secondTried;
    QTimer::singleShot(0, form.get(), [&]() {
        triedWhileRunning = WorkRunning();
        secondDone = RunInBackground(*form, nullptr, [&](WorkProgress&) { secondRan = true; });
        secondTried.Raise();
    });
    // The first work lasts until the second command has been tried.
    const bool firstDone = RunInBackground(*form, nullptr, [&](WorkProgress& progress) {
        progress.Step(10);
        secondTried.Wait();
        progress.Step(100);
    });
    EXPECT_TRUE(secondTried.Raised());
    EXPECT_TRUE(triedWhileRunning);
    EXPECT_TRUE(firstDone);
    EXPECT_FALSE(secondDone);
    EXPECT_FALSE(secondRan.load());
    EXPECT_FALSE(WorkRunning());
    EXPECT_TRUE(form->Button2->isEnabled());
}
