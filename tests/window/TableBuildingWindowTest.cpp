// Classifying on the table-building page in the shown window: the measuring runs while the
// window stays live with its progress strip, a real Esc stops it and leaves the table as it
// was, and a pass left alone files every character.

#include "window/ShownWindow.h"

#include "glyph/TableBuilder.h"
#include "platform/ShiftJis.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> CellTexts(const CharacterTable& table)
{
    std::vector<std::string> texts;
    for (const auto& row : table.KanjiTable) {
        texts.insert(texts.end(), row.begin(), row.end());
    }
    return texts;
}

}  // namespace

TEST(TableBuildingWindow, EscStopsTheClassifyingAndLeavesTheTableAPassLeftAloneFilesEveryCharacter)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.StartOnTableBuildingPage();
    TForm1& form = window.Form();
    ASSERT_EQ(form.Notebook1->currentIndex(), 4);

    // Every character of code page 932 the font draws: about half a second of measuring.
    const std::string characters = DrawableCp932Characters(form.Cell);
    QGuiApplication::clipboard()->setText(QString::fromStdString(SjisToUtf8(characters)));
    const std::vector<std::string> before = CellTexts(form.Table);
    const std::string boxBefore = form.Edit6->Text();

    struct {
        bool fired = false;
        bool stripShown = false;
        bool cancelHasFocus = false;
        bool classifyEnabled = true;
    } seen;
    // The Esc comes once the pass shows its strip, whatever the machine's speed: a pass that
    // has not ended yet by then is stopped by it.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &form, [&]() {
        auto* cancel = form.findChild<QPushButton*>(QStringLiteral("CancelWork"));
        if (cancel == nullptr || !cancel->isVisible()) {
            return;
        }
        watch.stop();
        seen.fired = true;
        seen.stripShown = cancel->isVisible();
        seen.cancelHasFocus = cancel != nullptr && window.FocusWidget() == cancel;
        seen.classifyEnabled = form.Button17->isEnabled();
        window.Screenshot("table-building-busy");
        window.Key(Qt::Key_Escape);
    });
    watch.start();
    window.Click(form.Button17);
    watch.stop();
    ASSERT_TRUE(seen.fired) << "the pass ended before the Esc came";
    EXPECT_TRUE(seen.stripShown);
    EXPECT_TRUE(seen.cancelHasFocus);
    EXPECT_FALSE(seen.classifyEnabled);
    EXPECT_EQ(CellTexts(form.Table), before) << "a stopped pass files nothing";
    EXPECT_EQ(form.Edit6->Text(), boxBefore);
    EXPECT_TRUE(window.Boxes().Take().empty());
    EXPECT_TRUE(form.Button17->isEnabled());
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("CancelWork")), nullptr);

    window.Click(form.Button17);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"info: OK ! !"});
    EXPECT_EQ(form.Edit6->Text(), characters);
    size_t filed = 0;
    for (const std::string& text : CellTexts(form.Table)) {
        filed += text.size();
    }
    size_t had = 0;
    for (const std::string& text : before) {
        had += text.size();
    }
    EXPECT_EQ(filed, had + characters.size()) << "every character filed once";
}
