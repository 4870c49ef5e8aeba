#include "glyph/DirectionKeyPicture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr QRgb kGround = 0x00FFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kCyan = 0xFFCCFFFFu;

// The colour every pixel of the square has, or 0x12345678 when they differ.
QRgb SquareColour(const QImage& image, int x0, int y0)
{
    const QRgb colour = image.pixel(x0, y0);
    for (int y = y0; y < y0 + 8; ++y) {
        for (int x = x0; x < x0 + 8; ++x) {
            if (image.pixel(x, y) != colour) {
                return 0x12345678u;
            }
        }
    }
    return colour;
}

// Whether the rectangle from (x0, y0) to (x1, y1), both included, is all ground; or, with
// `colour` given, holds no pixel of that colour.
bool AllGround(const QImage& image, int x0, int y0, int x1, int y1, QRgb colour = 0)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (colour == 0 ? pixel != kGround : pixel == colour) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(DirectionKeyPicture, SquaresAreDarkWhereTheClassHasItsInk)
{
    const QImage key = DirectionKeyPicture();
    ASSERT_EQ(key.size(), QSize(180, 55));
    ASSERT_TRUE(key.hasAlphaChannel());

    // Quadrants top-left, top-right, bottom-left, bottom-right: 'D' dark, 'l' light; an
    // empty second group is not drawn.
    struct Case {
        int directionClass;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {0, "DDDD", ""}, {1, "DlDl", ""}, {2, "lDlD", ""},     {4, "llDD", ""},
        {5, "Dlll", "DDDl"}, {6, "lDll", "DDlD"}, {8, "lllD", "lDDD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directionClass);
        const int x = 20 * c.directionClass;
        const int lefts[] = {x + 1, x + 10, x + 1, x + 10};
        const int tops[] = {16, 16, 25, 25};
        for (int q = 0; q < 4; ++q) {
            EXPECT_EQ(SquareColour(key, lefts[q], tops[q]), c.first[q] == 'D' ? kBlack : kCyan) << "first " << q;
            if (*c.second != '\0') {
                EXPECT_EQ(SquareColour(key, lefts[q], tops[q] + 21), c.second[q] == 'D' ? kBlack : kCyan)
                    << "second " << q;
            }
        }
        if (*c.second == '\0') {
            // Under columns 0 to 2 the caption stands there instead.
            EXPECT_TRUE(AllGround(key, x, 34, x + 19, 54, kCyan));
        }
        // One-pixel gaps between the squares and the column's edges show the ground.
        EXPECT_TRUE(AllGround(key, x + 9, 16, x + 9, 32));
        EXPECT_TRUE(AllGround(key, x, 24, x + 19, 24));
        EXPECT_TRUE(AllGround(key, x, 14, x + 19, 15));
        EXPECT_TRUE(AllGround(key, x + 18, 16, x + 19, 32));
        EXPECT_TRUE(AllGround(key, x, 16, x, 32));
    }
}

TEST(DirectionKeyPicture, DigitsAndCaptionStayInTheirBoxesInBlackOnTheThreeColours)
{
    const QImage key = DirectionKeyPicture();
    std::set<QRgb> colours;
    for (int y = 0; y < key.height(); ++y) {
        for (int x = 0; x < key.width(); ++x) {
            colours.insert(key.pixel(x, y));
        }
    }
    EXPECT_EQ(colours, (std::set<QRgb> {kGround, kBlack, kCyan}));

    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const int x = 20 * k;
        int ink = 0;
        for (int y = 0; y <= 15; ++y) {
            for (int dx = 0; dx < 20; ++dx) {
                const bool inBox = dx >= 6 && dx <= 12 && y >= 1 && y <= 13;
                const QRgb pixel = key.pixel(x + dx, y);
                if (inBox) {
                    EXPECT_NE(pixel, kCyan);
                    ink += pixel == kBlack ? 1 : 0;
                } else {
                    EXPECT_EQ(pixel, kGround) << dx << "," << y;
                }
            }
        }
        EXPECT_GE(ink, 15);
    }
    // The digits differ from one another.
    std::set<std::string> shapes;
    for (int k = 0; k < 9; ++k) {
        std::string shape;
        for (int y = 1; y <= 13; ++y) {
            for (int dx = 6; dx <= 12; ++dx) {
                shape += key.pixel(20 * k + dx, y) == kBlack ? '#' : '.';
            }
        }
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 9u);

    // Under columns 0 to 4 only the caption stands, within x = 6 .. 52, y = 38 .. 52.
    int captionInk = 0;
    for (int y = 34; y < 55; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QRgb pixel = key.pixel(x, y);
            if (x >= 6 && x <= 52 && y >= 38 && y <= 52) {
                EXPECT_NE(pixel, kCyan);
                captionInk += pixel == kBlack ? 1 : 0;
            } else {
                ASSERT_EQ(pixel, kGround) << x << "," << y;
            }
        }
    }
    // Three ideographs of about 15 pixels have well over a hundred pixels of ink.
    EXPECT_GT(captionInk, 100);
}
