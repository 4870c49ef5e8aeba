#pragma once

#include "app/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

// Answers the program's message boxes without showing them and remembers each one, in
// order, as "info: text", "confirm: title: text", "ask: text", "error: text", "replace: text"
// or "yes/no: text" ("no/yes: text" when いいえ is the default button).
class RecordingDialogs final : public DialogService {
public:
    RecordingDialogs() { SetDialogs(this); }
    ~RecordingDialogs() override { SetDialogs(nullptr); }

    void Information(const std::string& text) override { Boxes.push_back("info: " + text); }
    bool Confirm(const std::string& text, const std::string& title) override
    {
        Boxes.push_back("confirm: " + title + ": " + text);
        if (Answers.empty()) {
            return true;
        }
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    SaveAnswer AskSave(const std::string& text) override
    {
        Boxes.push_back("ask: " + text);
        if (SaveAnswers.empty()) {
            return SaveAnswer::Cancel;
        }
        const SaveAnswer answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    bool AskYesNo(const std::string& text, bool yesByDefault) override
    {
        Boxes.push_back(std::string(yesByDefault ? "yes/no: " : "no/yes: ") + text);
        if (YesNoAnswers.empty()) {
            return true;
        }
        const bool answer = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return answer;
    }
    ReplaceAnswer AskReplace(const std::string& text) override
    {
        Boxes.push_back("replace: " + text);
        if (ReplaceAnswers.empty()) {
            return ReplaceAnswer::Yes;
        }
        const ReplaceAnswer answer = ReplaceAnswers.front();
        ReplaceAnswers.pop_front();
        return answer;
    }
    void Error(const std::string& text) override { Boxes.push_back("error: " + text); }
    // The print dialog is not a message box: counted, not recorded among the boxes.
    bool ChoosePrinter(QPrinter& printer, QWidget* parent) override
    {
        ++PrintDialogs;
        return ShowPrintDialog ? DialogService::ChoosePrinter(printer, parent) : true;
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> boxes;
        boxes.swap(Boxes);
        return boxes;
    }

    std::vector<std::string> Boxes;
    std::deque<bool> Answers;  // answers to confirmation boxes; OK when empty
    std::deque<SaveAnswer> SaveAnswers;  // answers to the save question; Cancel when empty
    std::deque<bool> YesNoAnswers;       // answers to yes/no questions; はい when empty
    std::deque<ReplaceAnswer> ReplaceAnswers;  // answers to the replace question; はい when empty
    int PrintDialogs = 0;                // print dialogs asked for
    bool ShowPrintDialog = false;        // Qt's own print dialog, for a shown-window test to answer; else 印刷
};
