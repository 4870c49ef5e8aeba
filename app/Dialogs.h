#pragma once

#include <string>

class QPrinter;
class QWidget;

// The program's message boxes go through this one interface, so tests can install a
// recorder that answers and remembers instead of a modal box. Texts are UTF-8.
enum class SaveAnswer { Yes, No, Cancel };
// The answers to the question before a file is replaced that this run did not write: this
// file, not this file, or every such file until the program ends.
enum class ReplaceAnswer { Yes, No, YesToAll };

class DialogService {
public:
    virtual ~DialogService() = default;
    // An information box with one "OK" button, captioned with the application title.
    virtual void Information(const std::string& text) = 0;
    // The confirmation box: question icon, "OK" and "キャンセル"; true when OK was chosen.
    virtual bool Confirm(const std::string& text, const std::string& title) = 0;
    // The question before unsaved work is dropped: question icon, application title, the
    // buttons "はい", "いいえ" and "キャンセル"; closing the box answers Cancel.
    virtual SaveAnswer AskSave(const std::string& text) = 0;
    // A question with "はい" and "いいえ" (question icon, application title); true for はい.
    // yesByDefault chooses the button Enter presses; closing the box answers いいえ.
    virtual bool AskYesNo(const std::string& text, bool yesByDefault) = 0;
    // A question with "はい", "いいえ" and "すべて上書き" (question icon, application title);
    // いいえ is the default and closing the box answers いいえ.
    virtual ReplaceAnswer AskReplace(const std::string& text);
    // The standard error box: application title, stop icon, one OK button. `text` is the
    // error's message as raised; the box adds the closing "." by the platform's rule.
    virtual void Error(const std::string& text) = 0;
    // Qt's print dialog "印刷" on the printer already set up (printer, paper, copies,
    // orientation, or a PDF file; no page range, the art is one page); true when its print
    // button was chosen, the printer then holding the choices. Not pure: a test's recorder
    // answers it without showing it, or shows this one for a shown-window test to answer.
    virtual bool ChoosePrinter(QPrinter& printer, QWidget* parent);
};

// The service in use; QMessageBox boxes unless a test installed another one.
DialogService& Dialogs();
// Installs a service (nullptr restores the QMessageBox one). The caller keeps ownership.
void SetDialogs(DialogService* service);

// The application title: the executable's file name without its extension.
std::string ApplicationTitle();

// The error box's text: the message with "." added when its last character sorts after ".".
std::string ErrorBoxText(const std::string& message);

// Runs one user-triggered event: an error raised in it ends the event there and is shown in
// the standard error box; what ran before keeps its effect. Nothing escapes into Qt.
template <typename Handler>
void RunEvent(Handler&& handler);

void ReportEventError(const std::string& message);

#include <exception>

template <typename Handler>
void RunEvent(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ReportEventError(error.what());
    } catch (...) {
        ReportEventError("不明なエラー");
    }
}

// Qt's own dialogs and menus (the file, folder and print dialogs, an edit box's context
// menu) speak Japanese as the rest of the window does: installs Qt's Japanese translation
// from Qt's translations folder (Debian's qt6-translations-l10n) whatever the locale. Without
// that file they stay in English and nothing is said; returns whether it was installed.
bool UseJapaneseQtTexts();
