// Tessarune: pictures into Japanese character art.
//
// usage: tessarune [FILE]
// With a file (as the desktop entry passes the file opened with the program), the program
// starts in the file's folder with it opened as its page would open it: a picture chosen in
// the picture list, an art text file (.txt) in the document list, a set file (.dll) applied.
// A stream (/dev/stdin, <(...), a named FIFO) is read as a picture from the current folder.
// --help and --version print and exit without a window (no display needed).

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "picture/PictureStream.h"
#include "platform/Version.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("使い方: tessarune [ファイル]\n"
                    "画像 (BMP, JPEG, PNG ...) を日本語の文字の絵にするウィンドウを開きます。\n"
                    "ファイルを渡すと、そのフォルダで開き、画像は画像の一覧で選び、文字データ (.txt) は\n"
                    "文書の一覧で開き、漢字セット (.dll) は設定に使います。\n"
                    "  --help     この説明を表示して終了する\n"
                    "  --version  版を表示して終了する\n"
                    "詳しくは man tessarune を参照してください。\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tessarune %s\n", ProgramVersion());
        return 0;
    }
    QApplication app(argc, argv);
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
