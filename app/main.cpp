// Tessarune: pictures into Japanese character art.
//
// usage: tessarune [FILE]
// With a file (as the desktop entry passes the file opened with the program), the program
// starts in the file's folder with it opened as its page would open it: a picture chosen in
// the picture list, an art text file (.txt) in the document list, a set file (.dll) applied.
// A stream (/dev/stdin, <(...), a named FIFO) is read as a picture from the current folder.
// --help and --version print and exit without a window (no display needed). Without a display
// the program says so in one line (with an English one) and ends with status 1.

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "picture/PictureStream.h"
#include "picture/ToneRows.h"
#include "platform/Version.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Said on standard error when no window can be shown: in Japanese, and in English for a
// console whose font or encoding shows no Japanese.
void ReportNoDisplay()
{
    std::fprintf(stderr, "tessarune: ウィンドウを表示できません。画面 (DISPLAY または WAYLAND_DISPLAY) に接続できません\n"
                         "tessarune: cannot show the window: no display to connect to (DISPLAY or WAYLAND_DISPLAY)\n");
    std::fflush(stderr);
}

bool Set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt's messages while it connects to the display are held back: a display that cannot be
// reached ends the start with the program's own message and status 1 instead of Qt's fatal
// error and an abort. Whatever else Qt said is passed on once it has started.
std::vector<QString> g_heldMessages;

void HoldStartMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        ReportNoDisplay();
        std::_Exit(1);
    }
    g_heldMessages.push_back(message);
}

}  // namespace

int main(int argc, char** argv)
{
    // A tone kernel the processor lacks (TESSARUNE_SIMD) would stop the program at its first
    // picture with an illegal instruction: refused here, before anything else.
    if (!ToneKernelsInUse().refusal.empty()) {
        std::fprintf(stderr, "tessarune: %s\n", ToneKernelsInUse().refusal.c_str());
        return 1;
    }
    // --help and --version need no display; anything after them is ignored.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("使い方: tessarune [ファイル]\n"
                    "画像 (BMP, JPEG, PNG ...) を日本語の文字の絵にするウィンドウを開きます。\n"
                    "ファイルを渡すと、そのフォルダで開き、画像は画像の一覧で選び、文字データ (.txt) は\n"
                    "文書の一覧で開き、漢字セット (.dll) は設定に使います。\n"
                    "  --help     この説明を表示して終了する\n"
                    "  --version  版を表示して終了する\n"
                    "詳しくは man tessarune を参照してください。\n");
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tessarune %s\n", ProgramVersion());
        return 0;
    }
    // With no display named and no platform chosen there is nothing Qt could connect to.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
        ReportNoDisplay();
        return 1;
    }
    const QtMessageHandler previousHandler = qInstallMessageHandler(HoldStartMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const QString& message : g_heldMessages) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
    g_heldMessages.clear();
    UseJapaneseQtTexts();
    const QStringList arguments = QApplication::arguments();
    std::string picture;
    if (arguments.size() > 1) {
        const std::filesystem::path path(QFile::encodeName(arguments[1]).toStdString());
        picture = path.filename().string();
        // The folder is the working folder of the whole run: lists, art and set files. A
        // stream's folder (/dev for /dev/stdin, /dev/fd for <(...)) is none of the user's: the
        // run stays in the current folder and reads the stream by its whole name.
        if (IsPictureStream(path.string())) {
            picture = path.string();
        } else if (path.has_parent_path() && ::chdir(path.parent_path().c_str()) != 0) {
            picture = path.string();  // no such folder: the window starts with no picture
        }
    }
    TForm1 form;
    form.show();
    if (!picture.empty()) {
        RunEvent([&form, &picture]() { form.OpenFileNamed(picture); });
    }
    return app.exec();
}
