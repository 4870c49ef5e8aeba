// A randomized session on the shown window: random page switches, list choices, typed names
// and block sizes, conversions, trims, undos, redos, saves, typing and table edits in a
// scratch folder holding pictures, art files and set files, damaged ones among them; every
// question is answered at random. After every step it checks that the window is alive, that
// every message box is one of the program's own, that the text area shows the document, that
// a save wrote the document shown byte for byte, that an undo right after a command brought
// back the document from before it and a redo right after an undo the one it went back over,
// that no file changed unless the step was a save the session chose or confirmed, and that no
// document that is nowhere on disk was replaced by an opening or a conversion without a
// question (a conversion's art only when the work on it was by hand).
//
//   window_monkey [SECONDS [SEED]]     (60 s and a seed from the clock by default)
//   window_monkey --replay "K.V K.V ..."
//
// Each step is printed as it starts ("K.V": its kind and its random value), so a failing or
// crashing sequence can be replayed exactly.

#include "window/ShownWindow.h"

#include "app/TextView.h"
#include "platform/ShiftJis.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

struct Step {
    int kind;
    unsigned value;
};

constexpr int kKinds = 17;
const char* const kKindNames[kKinds] = {"tab",   "pick picture", "pick document", "type picture name", "block size",
                                        "convert", "trim",       "undo",          "save",              "type art",
                                        "table edit", "tab keys", "export",       "font size",         "settings",
                                        "refresh or back", "redo"};

const std::string kDocumentQuestion = "ask: 文書は変更されています。保存しますか？";

const std::string kArtA = "\x88\xea\x88\xea\x88\xea\r\n\x93\xf1\x93\xf1\x93\xf1\r\n";

bool IsProgramInformation(const std::string& text)
{
    static const char* const known[] = {"半角文字が奇数です。", "変更不可", "既に組込まれています。",
                                        "設定を有効にしました。", "OK ! !", "「,」は表の文字に使えません。",
                                        "改行(CR)は表の文字に使えません。", "改行(LF)は表の文字に使えません。"};
    for (const char* k : known) {
        if (text == k) {
            return true;
        }
    }
    // "漢字セットを %s に保存しました。" names the copy a set-file save wrote.
    const std::string head = "漢字セットを ";
    const std::string tail = " に保存しました。";
    return text.size() > head.size() + tail.size() && text.rfind(head, 0) == 0 &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The program's questions: saving work before it is dropped, replacing a file, a trim that
// leaves nothing.
bool IsProgramQuestion(const std::string& box)
{
    static const char* const known[] = {"ask: 文書は変更されています。保存しますか？", "ask: 設定が変更されています。保存しますか？",
                                        "ask: 漢字セットが変更されています。保存しますか？",
                                        "no/yes: 印の行がないため、すべての行が消えます。続けますか？"};
    for (const char* k : known) {
        if (box == k) {
            return true;
        }
    }
    const std::string tail = " は既にあります。上書きしますか？";
    for (const std::string head : {"no/yes: ファイル ", "replace: ファイル "}) {
        if (box.size() > head.size() + tail.size() && box.rfind(head, 0) == 0 &&
            box.compare(box.size() - tail.size(), tail.size(), tail) == 0) {
            return true;
        }
    }
    return false;
}

// The platform's and the program's errors are Japanese texts; an error that escaped from a
// library untranslated, or the guard's fallback for a non-platform exception, is a fault.
bool IsProgramError(const std::string& text)
{
    if (text.empty() || text.find("不明なエラー") != std::string::npos) {
        return false;
    }
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return true;
        }
    }
    return false;
}

// Every file of the scratch folder, the settings file's folder included, by relative name.
std::map<std::string, std::string> AllFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().lexically_relative(".").string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

std::map<std::string, std::string> TextFiles()
{
    std::map<std::string, std::string> files;
    for (auto& [name, bytes] : AllFiles()) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && name.find('/') == std::string::npos) {
            files[name] = std::move(bytes);
        }
    }
    return files;
}

class Monkey {
public:
    Monkey()
    {
        TempFolder& folder = m_window.Folder();
        folder.Write("MSG.dll", ShippedSetFile());
        folder.Write("small.dll", "0,\x81\x40,,,,,,,,\r\n40,\x88\xea,,,,,,,,\r\n90,\x93\xf1,,,,,,,,\r\n");
        folder.Write("bad.dll", "x,\x88\xea\r\n,,,\r\n");
        folder.Write("p1.bmp", SmallPicture(24, 16, 1));
        folder.Write("p2.bmp", SmallPicture(40, 30, 2));
        folder.Write("broken.bmp", SmallPicture(40, 30, 3).substr(0, 60));
        folder.Write("fake.jpg", "not a picture at all");
        folder.Write("a.txt", kArtA);
        folder.Write("lone-ends.txt", "\x88\xea\r\x93\xf1\n\x88\xea");
        folder.Write("empty.txt", "");
        m_window.Start();
    }

    // Runs one step and checks the invariants; false (with the reason printed) on a failure.
    bool Run(const Step& step)
    {
        const Document before = Form().Memo1->ConstLines();
        m_window.Boxes().Take();
        const auto filesBefore = AllFiles();
        // As an opening reads it (line ends made CR LF): a file that holds the document.
        bool onDisk = before.Empty();
        for (const auto& [name, bytes] : TextFiles()) {
            Document file;
            file.SetText(bytes);
            onDisk = onDisk || file == before;
        }
        bool command = false;  // the step was a trim, conversion or opening
        std::optional<Document> undoExpected;
        if (step.kind == 7) {
            undoExpected = m_undoExpected;
        }
        std::optional<Document> redoExpected;
        if (step.kind == 16) {
            redoExpected = m_redoExpected;
        }
        // The questions' answers, from the step's top bits so a replay answers alike.
        static const SaveAnswer kSaveAnswers[] = {SaveAnswer::Yes, SaveAnswer::No, SaveAnswer::Cancel};
        const std::deque<SaveAnswer> saveAnswers {kSaveAnswers[(step.value >> 24) % 3], kSaveAnswers[(step.value >> 26) % 3]};
        m_window.Boxes().SaveAnswers = saveAnswers;
        m_window.Boxes().YesNoAnswers = {((step.value >> 28) & 1) != 0, ((step.value >> 29) & 1) != 0};

        Do(step, command);
        m_window.Settle();

        TForm1& form = Form();
        const Document& after = form.Memo1->ConstLines();
        bool savedOnAnswer = false;  // a question to save was answered はい
        std::size_t saveQuestions = 0;
        for (const std::string& box : m_window.Boxes().Boxes) {
            ++m_boxesSeen[box];
            const bool known = (box.rfind("info: ", 0) == 0 && IsProgramInformation(box.substr(6))) ||
                               (box.rfind("error: ", 0) == 0 && IsProgramError(box.substr(7))) || IsProgramQuestion(box);
            if (!known) {
                return Fail("a message box that is not the program's: " + box);
            }
            if (box == kDocumentQuestion) {
                savedOnAnswer = savedOnAnswer || (saveQuestions < saveAnswers.size() && saveAnswers[saveQuestions] == SaveAnswer::Yes);
                ++saveQuestions;
            }
        }
        // Bytes that are no Shift-JIS character (a trim cuts by bytes) show as "?" or a
        // replacement; the comparison is with what the codec makes of the document.
        Document expectedView;
        expectedView.SetText(Utf8ToSjis(SjisToUtf8(after.Text())));
        if (m_window.ShownText() != expectedView.Text()) {
            const std::string shown = m_window.ShownText();
            const std::string expected = expectedView.Text();
            size_t at = 0;
            while (at < shown.size() && at < expected.size() && shown[at] == expected[at]) {
                ++at;
            }
            return Fail("the text area does not show the document: " + std::to_string(shown.size()) + " bytes shown, " +
                        std::to_string(expected.size()) + " in the document, first difference at byte " +
                        std::to_string(at));
        }
        const auto filesAfter = AllFiles();
        if (step.kind == 8) {
            for (const auto& [name, bytes] : TextFiles()) {
                const auto old = filesBefore.find(name);
                if ((old == filesBefore.end() || old->second != bytes) && bytes != after.Text()) {
                    return Fail("the saved file " + name + " is not the document shown");
                }
            }
        }
        // Files change only by a save the session chose (the text area's saves, the export,
        // applying the settings, the table's save) or confirmed.
        const bool writes = step.kind == 8 || step.kind == 12 || step.kind == 14 || step.kind == 10 || savedOnAnswer;
        if (!writes && filesAfter != filesBefore) {
            for (const auto& [name, bytes] : filesAfter) {
                const auto old = filesBefore.find(name);
                if (old == filesBefore.end() || old->second != bytes) {
                    return Fail("the file " + name + " changed in a step that saves nothing");
                }
            }
            return Fail("a file was removed");
        }
        // Work that is nowhere on disk is not replaced unasked; a conversion's art as it came
        // out may be (the way back brings it again).
        if ((step.kind == 2 || step.kind == 5) && !(after == before) && !onDisk && saveQuestions == 0 &&
            !(step.kind == 5 && m_convertedArts.count(before.Text()) != 0)) {
            return Fail("a document that no file holds was replaced without a question");
        }
        if (step.kind == 5 && !(after == before)) {
            m_convertedArts.insert(after.Text());
        }
        if (undoExpected && !(after == *undoExpected)) {
            return Fail("undo did not bring back the document from before the last command");
        }
        if (redoExpected && !(after == *redoExpected)) {
            return Fail("redo did not bring back the document the undo before it went back over");
        }
        if (command) {
            m_undoExpected = after == before ? std::nullopt : std::optional<Document>(before);
        } else if (step.kind == 16 && !(after == before)) {
            m_undoExpected = before;
        } else if (step.kind == 7 || step.kind == 9 || !(after == before)) {
            m_undoExpected.reset();
        }
        // A redo right after an undo goes forward to the document the undo replaced; steps that
        // leave the document and its history alone keep that expectation.
        static const int kLeaveHistory[] = {0, 4, 8, 11, 12, 13, 14, 15};
        if (step.kind == 7 && !(after == before)) {
            m_redoExpected = before;
        } else if (std::find(std::begin(kLeaveHistory), std::end(kLeaveHistory), step.kind) == std::end(kLeaveHistory) ||
                   !(after == before)) {
            m_redoExpected.reset();
        }
        return true;
    }

    // Closes the window as the user would, dropping unsaved art.
    bool Close()
    {
        m_window.Boxes().SaveAnswers = {SaveAnswer::No, SaveAnswer::No, SaveAnswer::No};
        m_window.ClickTab(0);
        m_window.Click(Form().Button5);
        return Form().isHidden() || Fail("the window did not close");
    }

    const std::map<std::string, int>& BoxesSeen() const { return m_boxesSeen; }

private:
    TForm1& Form() { return m_window.Form(); }

    bool Fail(const std::string& why)
    {
        std::printf("\nFAILED: %s\n", why.c_str());
        return false;
    }

    void ToPage(int tab)
    {
        if (Form().Notebook1->currentIndex() != tab) {
            m_window.ClickTab(tab);
        }
    }

    void ClickListEntry(QListWidget* list, unsigned value)
    {
        if (list->count() > 0) {
            m_window.ClickEntry(list, list->item(static_cast<int>(value % static_cast<unsigned>(list->count())))->text().toStdString());
        }
    }

    void Retype(QLineEdit* box, const std::string& text)
    {
        m_window.Click(box);
        m_window.Key(Qt::Key_A, Qt::ControlModifier);
        if (text.empty()) {
            m_window.Key(Qt::Key_Delete);
        } else {
            m_window.Type(text);
        }
    }

    void Do(const Step& step, bool& command)
    {
        TForm1& form = Form();
        const unsigned v = step.value;
        switch (step.kind) {
        case 0: m_window.ClickTab(static_cast<int>(v % 4)); break;
        case 1: ToPage(0); ClickListEntry(form.FileListBox1->Widget(), v); command = true; break;
        case 2: ToPage(1); ClickListEntry(form.FileListBox2->Widget(), v); command = true; break;
        case 3: {
            static const char* const names[] = {"p1.bmp", "p2.bmp", "broken.bmp", "fake.jpg", "missing.bmp", "a.txt"};
            ToPage(0);
            Retype(form.Edit2->Widget(), names[v % 6]);
            command = true;
            break;
        }
        case 4: {
            static const char* const sizes[] = {"1", "2", "3", "5", "0", "-4", "+2", "150", "", "x7"};
            ToPage(0);
            Retype(form.SpinEdit2->Editor(), sizes[v % 10]);
            if (v & 16) {
                m_window.Key(Qt::Key_Up);
            }
            break;
        }
        case 5: ToPage(0); m_window.Click(form.Button2); command = true; break;
        case 6: ToPage(1); m_window.ContextMenuItem(v % 2 ? "前残す(&F)" : "後残す(&R)"); command = true; break;
        case 7:
            ToPage(1);
            if (v % 2) {
                m_window.ContextMenuItem("元に戻す(&U)");
            } else {
                m_window.Click(form.Memo1->Widget()->viewport(), Qt::LeftButton, QPoint(3, 3));
                m_window.Key(Qt::Key_Z, Qt::ControlModifier);
            }
            break;
        case 8: ToPage(1); m_window.ContextMenuItem(v % 2 ? "保存(&S)" : "新規保存(&A)"); break;
        case 9: {
            ToPage(1);
            TextView* area = form.Memo1->Widget();
            m_window.Click(area->viewport(), Qt::LeftButton,
                           QPoint(static_cast<int>(v % 200) + 2, static_cast<int>((v >> 8) % 200) + 2));
            static const char* const texts[] = {"ab", "x y", "q", "zz"};
            m_window.Type(texts[v % 4]);
            if (v & 32) {
                m_window.Key(Qt::Key_Return);
            }
            if (v & 64) {
                m_window.Key(Qt::Key_Backspace);
            }
            break;
        }
        case 10: {
            ToPage(2);
            static const char* const pastes[] = {"漢字", "一二三", "a", "漢,字", "x\ny", "問"};
            switch ((v >> 4) % 5) {
            case 0:
                QGuiApplication::clipboard()->setText(QString::fromUtf8(pastes[v % 6]));
                m_window.Click(form.Button15);
                break;
            case 1: Retype(form.Edit3->Widget(), v % 2 ? "ab" : "a,b"); break;
            case 2: m_window.Click(form.Button6); break;
            case 3: m_window.Click(form.Button8); break;
            default:
                m_window.Click(form.Image2->Widget(), Qt::LeftButton, QPoint(static_cast<int>(v % 180), 20));
                break;
            }
            break;
        }
        case 11:
            for (unsigned i = 0; i <= v % 4; ++i) {
                m_window.Key(Qt::Key_Tab);
            }
            break;
        case 12: ToPage(1); m_window.Click(form.Button10); break;
        case 13: ToPage(1); m_window.Click(form.Button14); break;
        case 14: {
            static const char* const sets[] = {"MSG.dll", "small.dll", "bad.dll", "missing.dll"};
            ToPage(3);
            form.ComboBox1->Widget()->lineEdit()->selectAll();
            m_window.Click(form.ComboBox1->Widget()->lineEdit());
            m_window.Key(Qt::Key_A, Qt::ControlModifier);
            m_window.Type(sets[v % 4]);
            m_window.Click(form.Button7);
            break;
        }
        case 15: ToPage(1); m_window.Click(v % 2 ? form.Button13 : form.Button9); break;
        default:
            ToPage(1);
            if (v % 3 == 0) {
                m_window.ContextMenuItem("やり直し(&Y)");
            } else {
                m_window.Click(form.Memo1->Widget()->viewport(), Qt::LeftButton, QPoint(3, 3));
                m_window.Key(v % 3 == 1 ? Qt::Key_Y : Qt::Key_Z,
                             v % 3 == 1 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            }
            break;
        }
    }

    ShownWindow m_window;
    std::optional<Document> m_undoExpected;
    std::optional<Document> m_redoExpected;
    std::set<std::string> m_convertedArts;  // every art a conversion of this session made
    std::map<std::string, int> m_boxesSeen;
};

std::atomic<long long> g_stepStarted {0};

// Ends the run when one step takes longer than a person would ever wait.
void StartWatchdog()
{
    std::thread([]() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long long started = g_stepStarted.load();
            const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
            if (started != 0 && now - started > 60) {
                std::printf("\nFAILED: the last step above hung for more than 60 s\n");
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run under an X server (tests/window/run-on-xvfb.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    UseJapaneseQtTexts();

    std::vector<Step> replay;
    double seconds = 60;
    unsigned long long seed = static_cast<unsigned long long>(QDateTime::currentMSecsSinceEpoch());
    if (argc >= 3 && std::string(argv[1]) == "--replay") {
        std::istringstream tokens(argv[2]);
        std::string token;
        while (tokens >> token) {
            const auto dot = token.find('.');
            replay.push_back({std::stoi(token.substr(0, dot)) % kKinds, static_cast<unsigned>(std::stoul(token.substr(dot + 1)))});
        }
    } else {
        if (argc >= 2) {
            seconds = std::stod(argv[1]);
        }
        if (argc >= 3) {
            seed = std::stoull(argv[2]);
        }
    }

    StartWatchdog();
    std::mt19937_64 random(seed);
    std::vector<Step> done;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start]() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (replay.empty()) {
        std::printf("seed %llu; steps:", seed);
    } else {
        std::printf("replaying %zu steps:", replay.size());
    }

    bool passed = true;
    {
        Monkey monkey;
        std::map<int, int> kindsRun;
        for (size_t i = 0; replay.empty() ? elapsed() < seconds : i < replay.size(); ++i) {
            Step step = replay.empty() ? Step {static_cast<int>(random() % kKinds), static_cast<unsigned>(random())} : replay[i];
            std::printf(" %d.%u", step.kind, step.value);
            std::fflush(stdout);
            g_stepStarted = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
            done.push_back(step);
            ++kindsRun[step.kind];
            try {
                passed = monkey.Run(step);
            } catch (const std::exception& error) {
                std::printf("\nFAILED: the harness could not drive the window: %s\n", error.what());
                passed = false;
            }
            if (!passed) {
                break;
            }
        }
        g_stepStarted = 0;
        if (passed) {
            passed = monkey.Close();
        }
        std::printf("\n%zu steps in %.1f s\n", done.size(), elapsed());
        for (const auto& [kind, count] : kindsRun) {
            std::printf("  %-18s %d\n", kKindNames[kind], count);
        }
        std::printf("message boxes:\n");
        for (const auto& [box, count] : monkey.BoxesSeen()) {
            std::printf("  %5d  %s\n", count, box.c_str());
        }
    }
    if (!passed) {
        std::string tokens;
        for (const Step& step : done) {
            tokens += (tokens.empty() ? "" : " ") + std::to_string(step.kind) + "." + std::to_string(step.value);
        }
        std::printf("replay: window_monkey --replay \"%s\"\n", tokens.c_str());
        return 1;
    }
    std::printf("1 passed, 0 failed\n");
    return 0;
}
