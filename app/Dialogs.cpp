/*
 * Puts questions and errors to the user in modal boxes with fixed button texts and hands the
 * chosen button back as a bool or an enum. Callers reach the boxes through Dialogs(), which
 * follows one shared pointer that SetDialogs can turn to another service. An error raised in an
 * event goes from ReportEventError to that service's Error, where ErrorBoxText finishes the text
 * of the real box. The application title and Qt's Japanese texts need the application object to
 * exist first.
 */
#include "app/Dialogs.h"

#include "platform/QtText.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTranslator>

bool DialogService::ChoosePrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    // setOptions replaces the whole set, so the page range, which Qt offers by default, is
    // switched off by not being named.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

ReplaceAnswer DialogService::AskReplace(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, ToQString(ApplicationTitle()), ToQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
    // Shares YesRole with はい, so the answer is told by comparing button pointers, not roles.
    QPushButton* all = box.addButton(QStringLiteral("すべて上書き"), QMessageBox::YesRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? ReplaceAnswer::Yes : box.clickedButton() == all ? ReplaceAnswer::YesToAll : ReplaceAnswer::No;
}

namespace {

// Gives the pure questions their boxes and inherits AskReplace and ChoosePrinter. Each box owns
// its buttons and lives on the stack, so the clicked pointer is compared before the method
// returns.
class MessageBoxDialogs final : public DialogService {
public:
    void Information(const std::string& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, ToQString(ApplicationTitle()), ToQString(text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        // With a single button Qt also takes Escape and closing as that button, so no escape
        // button is set.
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
    }

    bool Confirm(const std::string& text, const std::string& title) override
    {
        QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == ok;
    }

    SaveAnswer AskSave(const std::string& text) override
    {
        QMessageBox box(QMessageBox::Question, ToQString(ApplicationTitle()), ToQString(text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == yes) {
            return SaveAnswer::Yes;
        }
        // はい is ruled out above; whatever is not いいえ counts as Cancel.
        return box.clickedButton() == no ? SaveAnswer::No : SaveAnswer::Cancel;
    }

    bool AskYesNo(const std::string& text, bool yesByDefault) override
    {
        QMessageBox box(QMessageBox::Question, ToQString(ApplicationTitle()), ToQString(text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        box.setDefaultButton(yesByDefault ? yes : no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }

    void Error(const std::string& text) override
    {
        // The closing dot is added here, not by the caller, so another installed service gets the
        // message as raised.
        QMessageBox box(QMessageBox::Critical, ToQString(ApplicationTitle()), ToQString(ErrorBoxText(text)),
                        QMessageBox::NoButton, QApplication::activeWindow());
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
    }
};

MessageBoxDialogs g_messageBoxes;
DialogService* g_dialogs = &g_messageBoxes;

}  // namespace

DialogService& Dialogs()
{
    return *g_dialogs;
}

void SetDialogs(DialogService* service)
{
    // Only the address is kept: restore with nullptr before the installed service is destroyed.
    g_dialogs = service != nullptr ? service : &g_messageBoxes;
}

std::string ApplicationTitle()
{
    // completeBaseName cuts at the last dot only: tool.v2.exe gives tool.v2.
    return ToUtf8(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

std::string ErrorBoxText(const std::string& message)
{
    // back() below needs at least one character.
    if (message.empty()) {
        return message;
    }
    const QString text = ToQString(message);
    const QChar last = text.back();
    // A character beyond U+FFFF takes two QChars, joined here to compare the whole code point:
    // D83D DE00 gives 1F600.
    const char32_t lastCode =
        last.isLowSurrogate() && text.size() > 1 ? QChar::surrogateToUcs4(text[text.size() - 2], last) : last.unicode();
    // "Disk full" ends in U+006C, above U+002E, and gets a dot; "Done." and "Stop!" (U+0021) stay
    // as they are.
    return lastCode > U'.' ? message + "." : message;
}

void ReportEventError(const std::string& message)
{
    Dialogs().Error(message);
}

// The first call's result is kept, failure included, so a later call does not try again.
bool UseJapaneseQtTexts()
{
    // One translator for the whole run, installed once, however many windows are made.
    static QTranslator* const installed = []() -> QTranslator* {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
            !QCoreApplication::installTranslator(translator)) {
            delete translator;
            return nullptr;
        }
        return translator;
    }();
    return installed != nullptr;
}
