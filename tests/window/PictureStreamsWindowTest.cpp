// Pictures the window reads differently from an ordinary file, chosen as a person chooses
// them: a named FIFO typed into the name box is read while the progress and its キャンセル
// show, and gives its message when nobody writes to it; a FIFO whose writer sends a picture
// shows it and converts it without waiting for the stream again; a picture over the pixel
// limit of the settings file's line gives its size and the limit.

#include "window/ShownWindow.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

void Retype(ShownWindow& window, QLineEdit* box, const std::string& text)
{
    window.Click(box);
    window.Key(Qt::Key_A, Qt::ControlModifier);
    window.Type(text);
}

}  // namespace

TEST(PictureStreamsWindow, AFifoIsReadOrSaysNobodyWritesAndTheLimitSaysTheSize)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("small.bmp", SmallPicture(40, 30, 3));
    // The settings file's picture lines: turned upright (empty), at most 1000 pixels.
    std::filesystem::create_directory("bin");
    window.Folder().Write("bin/tessarune.ini", std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n1000\r\n"));
    ASSERT_EQ(::mkfifo("nobody.png", 0600), 0);
    ASSERT_EQ(::mkfifo("fed.png", 0600), 0);
    window.Start();
    TForm1& form = window.Form();

    window.ClickEntry(form.FileListBox1->Widget(), "small.bmp");
    EXPECT_EQ(window.Boxes().Take(),
              std::vector<std::string> {"error: 画像の大きさ 40 x 30 は大きすぎます (上限 1000 画素)"});

    // Nobody writes: the progress shows meanwhile, then the message.
    QTimer::singleShot(2500, [&window] { window.Screenshot("fifo-waiting"); });
    Retype(window, form.Edit2->Widget(), "nobody.png");
    EXPECT_EQ(window.Boxes().Take(),
              std::vector<std::string> {
                  "error: ファイル nobody.png から 5 秒間データが届きません。書き込む側を動かしてから選び直してください"});

    // A writer sends a 30 x 20 picture (600 pixels, within the limit).
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(qRgb(60, 60, 60));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&png, "PNG"));
    const std::string bytes = png.data().toStdString();
    std::thread writer([&bytes] {
        const int fd = ::open("fed.png", O_WRONLY);
        if (fd >= 0) {
            (void)::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        }
    });
    Retype(window, form.Edit2->Widget(), "fed.png");
    writer.join();
    EXPECT_TRUE(window.Boxes().Take().empty());
    EXPECT_EQ(form.Image1->Width(), 30);
    EXPECT_EQ(form.Image1->Height(), 20);
    window.Screenshot("fifo-shown");
    // Converting takes the picture read from the stream; nobody writes to it again.
    window.Click(form.Button2);
    EXPECT_TRUE(window.Boxes().Take().empty());
    const int block = form.SpinEdit2->Value();
    EXPECT_EQ(form.Memo1->ConstLines().LineCount(), 20 / block);
    EXPECT_EQ(form.Memo1->ConstLines().LineLength(0), static_cast<std::size_t>(30 / block * 2));
}
