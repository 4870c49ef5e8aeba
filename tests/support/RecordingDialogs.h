#pragma once

#include "app/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

// Answers the program's message boxes without showing them and remembers each one, in
// order, as "info: text", "confirm: title: text", "ask: text" or "error: text".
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
    void Error(const std::string& text) override { Boxes.push_back("error: " + text); }

    std::vector<std::string> Take()
    {
        std::vector<std::string> boxes;
        boxes.swap(Boxes);
        return boxes;
    }

    std::vector<std::string> Boxes;
    std::deque<bool> Answers;  // answers to confirmation boxes; OK when empty
    std::deque<SaveAnswer> SaveAnswers;  // answers to the save question; Cancel when empty
};
