// Tessarune: pictures into Japanese character art.
//
// usage: tessarune [PICTURE]
// With a picture (as the desktop entry passes the file opened with the program), the program
// starts in the picture's folder with that picture chosen in the picture list.

#include "app/Dialogs.h"
#include "app/Unit1.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    std::string picture;
    if (arguments.size() > 1) {
        const std::filesystem::path path(QFile::encodeName(arguments[1]).toStdString());
        picture = path.filename().string();
        // The folder is the working folder of the whole run: lists, art and set files.
        if (path.has_parent_path() && ::chdir(path.parent_path().c_str()) != 0) {
            picture = path.string();  // no such folder: the window starts with no picture
        }
    }
    TForm1 form;
    form.show();
    if (!picture.empty()) {
        RunEvent([&form, &picture]() {
            const auto& items = form.FileListBox1->Items();
            const auto found = std::find(items.begin(), items.end(), picture);
            if (found != items.end()) {
                form.FileListBox1->SetItemIndex(static_cast<int>(found - items.begin()));
            } else {
                form.Edit2->SetText(picture);
            }
        });
    }
    return app.exec();
}
