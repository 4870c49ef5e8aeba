// Text boxes as the user types and pastes into them: no length limit, spin boxes that take
// only a number, and table cells that refuse what the set file cannot hold.

#include "window/ShownWindow.h"

#include "platform/ShiftJis.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

const std::string kKan = "\x8a\xbf";  // 漢, density 32 in the set file below
const std::string kNi = "\x93\xf1";   // 二

// Each test gets a fixture of its own, with a fresh folder and window, so table edits do not carry
// over. The set file is written before Start, which reads it.
class EditBoxTest : public ::testing::Test {
protected:
    EditBoxTest()
    {
        window.Folder().Write("MSG.dll", SetFile());
        window.Start();
    }

    // The row labelled 32 is the third line, index 2, hence KanjiTable[2] in the tests below. Only
    // the first cell of a row is filled. The same text later serves to show that a refused save
    // left the file alone.
    static std::string SetFile() { return "0," + kNi + ",,,,,,,,\r\n1," + kNi + ",,,,,,,,\r\n32," + kNi + ",,,,,,,,\r\n"; }

    // The click gives the box the focus and Ctrl+A selects its text, so the typing replaces the
    // old text instead of being inserted into it.
    void SelectAllAndType(QLineEdit* box, const std::string& text)
    {
        window.Click(box);
        window.Key(Qt::Key_A, Qt::ControlModifier);
        window.Type(text);
    }

    ShownWindow window;
};

}  // namespace

TEST_F(EditBoxTest, PastedTextOfAnyLengthIsKeptWhole)
{
    TForm1& form = window.Form();
    QString longText;
    // 40000 is above 32767, the length at which a QLineEdit cuts its text unless told otherwise.
    for (int i = 0; i < 40000; ++i) {
        longText += QChar(0x6F22);  // 漢
    }
    QGuiApplication::clipboard()->setText(longText);
    window.ClickTab(2);
    window.Click(form.Button15);
    // The form's text is Shift_JIS, two bytes for each 漢, while the widget and the spin box's
    // maximum count characters: 80000 against 40000.
    EXPECT_EQ(form.Edit4->Text().size(), 80000U);
    EXPECT_EQ(form.Edit4->Widget()->text().size(), 40000);
    EXPECT_EQ(form.SpinEdit1->MaxValue(), 40000);

    // The table-building page's paste box, reached with the access code.
    SelectAllAndType(form.Edit4->Widget(), "Quintbel");
    window.Click(form.Button8);
    ASSERT_EQ(form.Notebook1->currentIndex(), 4);
    window.Boxes().Take();
    // The clipboard still holds the long text, which this button pastes. The boxes were taken just
    // before, so the check below sees only the one from this click.
    window.Click(form.Button17);
    EXPECT_EQ(form.Edit6->Text().size(), 80000U);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"info: OK ! !"});
}

TEST_F(EditBoxTest, SpinBoxesTakeOnlyDigitsAndALeadingSign)
{
    TForm1& form = window.Form();
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"a1-b+2", "12"}, {"-35", "-35"}, {"+7x", "+7"}, {"4 5.6", "456"}, {"--1", "-1"}};
    for (TSpinEdit* spin : {form.SpinEdit2.get(), form.SpinEdit1.get()}) {
        window.ClickTab(spin == form.SpinEdit2.get() ? 0 : 2);
        for (const auto& c : cases) {
            SelectAllAndType(spin->Editor(), c.typed);
            EXPECT_EQ(spin->Editor()->text().toStdString(), c.shown) << c.typed;
            EXPECT_EQ(spin->Text(), c.shown) << c.typed;
        }
    }
}

TEST_F(EditBoxTest, ACellTextWithACommaOrALineEndIsRefusedByTheAddButton)
{
    TForm1& form = window.Form();
    window.ClickTab(2);
    ASSERT_EQ(form.Panel5->Caption(), "2");  // 漢 was measured at start-up: row 2, editable
    ASSERT_TRUE(form.Button6->isEnabled());
    // Copies of the two cells that may be checked against their old text. From cell 2 on the row
    // is empty in the set file, so there the expected text is simply empty.
    const std::string row2Before[] = {form.Table.KanjiTable[2][0], form.Table.KanjiTable[2][1]};
    const int direction = std::stoi(form.Panel4->Caption());

    SelectAllAndType(form.Edit3->Widget(), "a,b");
    // Empties the list of boxes, so the comparison after the click sees only what the click
    // raised.
    window.Boxes().Take();
    window.Click(form.Button6);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"info: 「,」は表の文字に使えません。"});
    EXPECT_EQ(form.Edit3->Text(), "a,b");
    EXPECT_EQ(form.Table.KanjiTable[2][static_cast<size_t>(direction)], direction < 2 ? row2Before[direction] : "");

    // A line end comes in with a paste into the cell box (Ctrl+V).
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    window.Click(form.Edit3->Widget());
    window.Key(Qt::Key_A, Qt::ControlModifier);
    window.Key(Qt::Key_V, Qt::ControlModifier);
    // Makes sure the line end reached the box; had the paste dropped it, the refusal below would
    // have nothing to refuse.
    ASSERT_EQ(form.Edit3->Text(), "x\ny");
    window.Boxes().Take();
    window.Click(form.Button6);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"info: 改行(LF)は表の文字に使えません。"});
    EXPECT_EQ(form.Edit3->Text(), "x\ny");
    EXPECT_EQ(form.Table.KanjiTable[2][static_cast<size_t>(direction)], direction < 2 ? row2Before[direction] : "");
}

TEST_F(EditBoxTest, SavingATableThatHoldsACommaIsRefusedAndTheFileStays)
{
    TForm1& form = window.Form();
    window.ClickTab(2);
    const struct {
        const char* cell;
        const char* box;
    } cases[] = {{"x,y", "info: 「,」は表の文字に使えません。"},
                 {"x\ry", "info: 改行(CR)は表の文字に使えません。"},
                 {"x\ny", "info: 改行(LF)は表の文字に使えません。"}};
    for (const auto& c : cases) {
        // Written straight into the table, past the add button's check, so that the check made on
        // saving is the one tried.
        form.Table.KanjiTable[2][4] = c.cell;
        window.Boxes().Take();
        window.Click(form.Button8);
        EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {c.box});
        EXPECT_EQ(window.Folder().Read("MSG.dll"), SetFile());
    }
    // With a valid character in the same cell the same button saves, so the refusals left nothing
    // behind that blocks it. The file then differs because 漢 is in it.
    form.Table.KanjiTable[2][4] = kKan;
    window.Click(form.Button8);
    EXPECT_TRUE(window.Boxes().Boxes.empty());
    EXPECT_NE(window.Folder().Read("MSG.dll"), SetFile());
}
