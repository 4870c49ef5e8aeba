// The JPEG decoding pixel for pixel: three-component and grey files against djpeg (the
// accurate integer transform and fancy upsampling, libjpeg's defaults), four-component files
// (CMYK and YCCK, with and without the Adobe marker) against the samples libjpeg decodes and
// the CMYK -> RGB rule. djpeg comes with the test packages (scripts/install-deps.sh --test);
// a missing djpeg fails these tests rather than skipping them.

#include "picture/SourceImageLoader.h"
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"

#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// The pixels djpeg gives for a JPEG file with the accurate integer transform: RGB bytes.
// Empty when djpeg cannot be run.
std::vector<std::uint8_t> DjpegPixels(const std::string& jpegPath, int& width, int& height)
{
    const std::string out = jpegPath + ".djpeg.pnm";
    if (RunTool({"djpeg", "-dct", "int", "-pnm", "-outfile", out, jpegPath}).exitCode != 0) {
        return {};
    }
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    const bool grey = magic == "P5";
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (grey ? 1 : 3));
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    ::unlink(out.c_str());
    if (!grey) {
        return raw;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(raw.size() * 3);
    for (const std::uint8_t g : raw) {
        rgb.insert(rgb.end(), {g, g, g});
    }
    return rgb;
}

// RGB bytes of the picture as loaded.
std::vector<std::uint8_t> LoadedRgb(const std::string& name, int& width, int& height)
{
    const SourcePicture picture = LoadSourceImage(name);
    EXPECT_TRUE(picture.IsBitmap()) << name;
    width = picture.Width();
    height = picture.Height();
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::int32_t pixel = picture.Pixel(x, y);
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(pixel & 0xFF), static_cast<std::uint8_t>((pixel >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((pixel >> 16) & 0xFF)});
        }
    }
    return rgb;
}

void ExpectSamePixels(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected, int width,
                      const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    int differing = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i] && ++differing <= 3) {
            const std::size_t pixel = i / 3;
            ADD_FAILURE() << what << ": pixel " << pixel % static_cast<std::size_t>(width) << ","
                          << pixel / static_cast<std::size_t>(width) << " channel " << i % 3 << " is "
                          << int {actual[i]} << ", expected " << int {expected[i]};
        }
    }
    EXPECT_EQ(differing, 0) << what;
}

// Ink amounts that vary in every channel, with flat parts and edges.
std::vector<std::uint8_t> CmykSamples(int width, int height)
{
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(width, height, 21);
    std::vector<std::uint8_t> cmyk;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        cmyk.insert(cmyk.end(), {rgb[i], rgb[i + 1], rgb[i + 2], static_cast<std::uint8_t>((rgb[i] + 2 * rgb[i + 2]) / 3)});
    }
    return cmyk;
}

}  // namespace

TEST(JpegExact, ThreeComponentAndGreyFilesDecodeAsDjpegDoes)
{
    TempFolder folder;
    const struct {
        const char* name;
        int width, height;
        JpegOptions options;
    } cases[] = {
        {"baseline420.jpg", 37, 23, {}},
        {"tiny.jpg", 1, 1, {}},
        {"odd444.jpg", 19, 33, {.subsample = false}},
        {"progressive.jpg", 31, 18, {.progressive = true}},
        {"grey.jpg", 29, 13, {.grey = true}},
        {"low.jpg", 40, 24, {.quality = 20}},
    };
    for (const auto& c : cases) {
        folder.Write(c.name, EncodeJpeg(c.width, c.height, MakeRgbPixels(c.width, c.height, 9), c.options));
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> expected = DjpegPixels(folder.Path() + "/" + c.name, width, height);
        ASSERT_FALSE(expected.empty()) << "djpeg could not be run: scripts/install-deps.sh --test installs it";
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        int loadedWidth = 0;
        int loadedHeight = 0;
        const std::vector<std::uint8_t> loaded = LoadedRgb(c.name, loadedWidth, loadedHeight);
        ASSERT_EQ(loadedWidth, width) << c.name;
        ASSERT_EQ(loadedHeight, height) << c.name;
        ExpectSamePixels(loaded, expected, width, c.name);
    }
}

TEST(JpegExact, CmykAndYcckWithAndWithoutTheAdobeMarker)
{
    // With the Adobe marker the samples are Adobe's inverted inks (255 = no ink), the light
    // let through: R = C x K / 255 rounded, G from M, B from Y. Without it they are plain ink
    // amounts, so each is first taken from 255. djpeg converts marked files the same way, so
    // they are also held against it.
    TempFolder folder;
    const int width = 21;
    const int height = 14;
    const struct {
        const char* name;
        bool ycck;
        bool marker;
        bool subsample;
    } cases[] = {
        {"cmyk-adobe.jpg", false, true, false},
        {"cmyk-plain.jpg", false, false, false},
        {"ycck-adobe.jpg", true, true, true},
        {"ycck-plain.jpg", true, false, true},
        {"ycck-adobe-444.jpg", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = EncodeJpeg(width, height, CmykSamples(width, height),
                                             {.quality = 85, .cmyk = true, .ycck = c.ycck, .adobeMarker = c.marker,
                                              .subsample = c.subsample});
        folder.Write(c.name, bytes);
        int w = 0;
        int h = 0;
        bool marked = false;
        const std::vector<std::uint8_t> samples = JpegCmykSamples(bytes, w, h, marked);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(width * height * 4));
        ASSERT_EQ(marked, c.marker);
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < samples.size(); i += 4) {
            const auto light = [&](std::size_t k) { return c.marker ? samples[i + k] : 255 - samples[i + k]; };
            for (std::size_t k = 0; k < 3; ++k) {
                expected.push_back(static_cast<std::uint8_t>(static_cast<double>(light(k)) * light(3) / 255.0 + 0.5));
            }
        }
        int loadedWidth = 0;
        int loadedHeight = 0;
        const std::vector<std::uint8_t> loaded = LoadedRgb(c.name, loadedWidth, loadedHeight);
        ASSERT_EQ(loadedWidth, width);
        ASSERT_EQ(loadedHeight, height);
        ExpectSamePixels(loaded, expected, width, c.name);
        if (c.marker) {
            int dw = 0;
            int dh = 0;
            const std::vector<std::uint8_t> djpeg = DjpegPixels(folder.Path() + "/" + c.name, dw, dh);
            ASSERT_FALSE(djpeg.empty()) << "djpeg could not be run: scripts/install-deps.sh --test installs it";
            ExpectSamePixels(loaded, djpeg, width, std::string(c.name) + " against djpeg");
        }
    }
    // The plain and the marked file of the same inks are told apart: one is the other's
    // negative, not the same picture.
    int w = 0;
    int h = 0;
    EXPECT_NE(LoadedRgb("cmyk-plain.jpg", w, h), LoadedRgb("cmyk-adobe.jpg", w, h));
}
