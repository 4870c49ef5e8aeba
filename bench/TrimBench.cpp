// Times the trim commands on large art documents. Prints figures; asserts nothing.

#include "document/TrimCommands.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// cols x rows double-byte characters, CR LF after every line; the lines at 30 % and 70 % of
// the height are shorter, so both commands cut and delete.
Document Art(int cols, int rows)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        int width = cols;
        if (r == rows * 3 / 10) {
            width = cols * 8 / 10;
        } else if (r == rows * 7 / 10) {
            width = cols * 6 / 10;
        }
        for (int c = 0; c < width; ++c) {
            text += "\x96\xe2";
        }
        text += "\r\n";
    }
    Document doc;
    doc.SetText(text);
    return doc;
}

void TimeTrim(const char* what, void (*trim)(Document&, const TrimProgress&), const Document& source)
{
    Document doc = source;
    int updates = 0;
    const auto start = std::chrono::steady_clock::now();
    trim(doc, [&updates](int) { ++updates; });
    std::printf("%-44s %8.1f ms  (%d lines -> %d, %llu bytes -> %llu, %d progress updates)\n", what,
                Milliseconds(start), source.LineCount(), doc.LineCount(),
                static_cast<unsigned long long>(source.ByteLength()), static_cast<unsigned long long>(doc.ByteLength()),
                updates);
}

}  // namespace

int main()
{
    const Document square = Art(1000, 1000);
    TimeTrim("keep front, 1000 x 1000 characters", KeepFront, square);
    TimeTrim("keep back, 1000 x 1000 characters", KeepBack, square);

    const Document tall = Art(4, 1000000);
    TimeTrim("keep front, 4 x 1000000 characters", KeepFront, tall);
    TimeTrim("keep back, 4 x 1000000 characters", KeepBack, tall);

    // Every other line empty: the case where deleting line by line would move the rest of
    // the list once per empty line.
    std::string text;
    for (int i = 0; i < 1000000; ++i) {
        text += i % 2 == 0 ? "\x96\xe2\x96\xe2\r\n" : "\r\n";
    }
    Document blanks;
    blanks.SetText(text);
    const auto start = std::chrono::steady_clock::now();
    RemoveBlankLines(blanks);
    std::printf("%-44s %8.1f ms  (1000000 lines -> %d)\n", "remove blank lines, half of 1000000 empty",
                Milliseconds(start), blanks.LineCount());
    return 0;
}
