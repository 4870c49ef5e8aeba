/*
 * Exports art as JPEG files, reads them back with libjpeg and checks format, tables, pixels and
 * names. Decode sets up the error handling and owns the decompressor, and DecodeInto fills a
 * Decoded with the header fields, the coding tables and the RGB pixels. ReferenceTables asks
 * libjpeg for its own tables at the expected quality, so the file's tables can be compared with
 * them, and Markers walks the raw bytes for the frame type. A libjpeg error jumps back into
 * DecodeInto and ends as ok == false.
 */
#include "document/JpegExport.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"
#include "support/ArtGrid.h"
#include "support/GuiApplication.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <fstream>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// base must stay the first member: libjpeg hands back only a pointer to it, and OnError casts that
// pointer to the whole struct to find the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that its error_exit handler does not return. The jump lands in the setjmp of
// DecodeInto, which then returns false.
[[noreturn]] void OnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// A JPEG file read back with libjpeg.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    bool jfif = false;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    std::array<int, 6> sampling{};  // h, v of each component
    std::array<std::array<unsigned, 64>, 2> quant{};
    std::array<std::vector<unsigned char>, 4> huffman;  // DC 0, DC 1, AC 0, AC 1: bits then values
    std::vector<unsigned char> rgb;

    // Mean of the three channels. There is no bounds check, so x and y must lie inside the picture
    // and the decode must have succeeded.
    int Gray(int x, int y) const
    {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    }
};

// bits[1] to bits[16] count the codes of each length and bits[0] is unused, so their sum is the
// number of values to copy. A table with 12 codes gives 17 + 12 = 29 bytes; a missing table gives
// an empty vector.
std::vector<unsigned char> HuffmanBytes(const JHUFF_TBL* table)
{
    std::vector<unsigned char> bytes;
    if (table != nullptr) {
        bytes.assign(table->bits, table->bits + 17);
        int count = 0;
        for (int i = 1; i <= 16; ++i) {
            count += table->bits[i];
        }
        bytes.insert(bytes.end(), table->huffval, table->huffval + count);
    }
    return bytes;
}

// cinfo and out belong to Decode, so they outlive a jump and Decode can destroy the decompressor
// after success and failure alike. setjmp has to come before the first libjpeg call, since that
// call can already raise an error.
bool DecodeInto(const std::string& bytes, jpeg_decompress_struct& cinfo, Decoded& out)
{
    if (setjmp(reinterpret_cast<ErrorManager*>(cinfo.err)->jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    out.width = static_cast<int>(cinfo.image_width);
    out.height = static_cast<int>(cinfo.image_height);
    out.components = cinfo.num_components;
    out.progressive = cinfo.progressive_mode;
    out.jfif = cinfo.saw_JFIF_marker;
    out.colorSpace = cinfo.jpeg_color_space;
    for (int i = 0; i < 3 && i < cinfo.num_components; ++i) {
        out.sampling[i * 2] = cinfo.comp_info[i].h_samp_factor;
        out.sampling[i * 2 + 1] = cinfo.comp_info[i].v_samp_factor;
    }
    // Reading the header stops at the first scan, after the tables in front of it are loaded. They
    // are copied because they live in memory that destroying the decompressor frees.
    for (int t = 0; t < 2; ++t) {
        if (cinfo.quant_tbl_ptrs[t] != nullptr) {
            std::copy(cinfo.quant_tbl_ptrs[t]->quantval, cinfo.quant_tbl_ptrs[t]->quantval + 64, out.quant[t].begin());
        }
        out.huffman[t] = HuffmanBytes(cinfo.dc_huff_tbl_ptrs[t]);
        out.huffman[t + 2] = HuffmanBytes(cinfo.ac_huff_tbl_ptrs[t]);
    }
    // Has to stand between reading the header, which sets a default output colour space, and
    // starting to decompress. It also guarantees the three bytes per pixel that the buffer size
    // counts on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.rgb[static_cast<size_t>(cinfo.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

Decoded Decode(const std::string& bytes)
{
    // Zeroed so that destroying it is harmless even when its creation failed before a memory
    // manager was set.
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    Decoded out;
    out.ok = DecodeInto(bytes, cinfo, out);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The tables libjpeg itself chooses for RGB input at quality 90, baseline forced.
Decoded ReferenceTables()
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Must follow jpeg_set_defaults, which installs the tables of its own default quality. No
    // image is compressed, so no destination is needed.
    jpeg_set_quality(&cinfo, 90, TRUE);
    Decoded reference;
    for (int t = 0; t < 2; ++t) {
        std::copy(cinfo.quant_tbl_ptrs[t]->quantval, cinfo.quant_tbl_ptrs[t]->quantval + 64, reference.quant[t].begin());
        reference.huffman[t] = HuffmanBytes(cinfo.dc_huff_tbl_ptrs[t]);
        reference.huffman[t + 2] = HuffmanBytes(cinfo.ac_huff_tbl_ptrs[t]);
    }
    jpeg_destroy_compress(&cinfo);
    return reference;
}

// The markers of the file up to the start of the scan data.
std::vector<int> Markers(const std::string& bytes)
{
    std::vector<int> markers;
    size_t at = 2;  // after SOI
    while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const int marker = static_cast<unsigned char>(bytes[at + 1]);
        markers.push_back(marker);
        // 0xDA starts the scan; the entropy-coded data behind it is not divided into segments with
        // lengths, so the walk cannot go on.
        if (marker == 0xDA) {
            break;
        }
        // The big-endian length counts its own two bytes but not the 0xFF and the marker, hence
        // the extra 2. A first segment of length 16 leads from offset 2 to 2 + 2 + 16 = 20.
        at += 2 + (static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
    }
    return markers;
}

}  // namespace

TEST(JpegExport, BaselineQuality90ColourJpegOfTheArt)
{
    EnsureGuiApplication();
    TempFolder folder;
    EXPECT_EQ(ExportArtJpeg(ArtGrid(40, 30), kMsGothic, "Panel17", "art.txt"), "Panel17_P.Jpg");
    const std::string bytes = folder.Read("Panel17_P.Jpg");
    const Decoded jpeg = Decode(bytes);
    ASSERT_TRUE(jpeg.ok);
    EXPECT_EQ(jpeg.width, 1280);
    EXPECT_EQ(jpeg.height, 960);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_EQ(jpeg.colorSpace, JCS_YCbCr);
    EXPECT_TRUE(jpeg.jfif);
    EXPECT_FALSE(jpeg.progressive);
    EXPECT_EQ(jpeg.sampling, (std::array<int, 6>{2, 2, 1, 1, 1, 1}));  // 4:2:0
    const std::vector<int> markers = Markers(bytes);
    EXPECT_NE(std::find(markers.begin(), markers.end(), 0xC0), markers.end()) << "SOF0: baseline";
    // Extended sequential, progressive, and the arithmetic-coded forms of both.
    for (const int sof : {0xC1, 0xC2, 0xC9, 0xCA}) {
        EXPECT_EQ(std::find(markers.begin(), markers.end(), sof), markers.end()) << std::hex << sof;
    }
    const Decoded reference = ReferenceTables();
    // A JPEG file does not state its quality; equal quantisation tables are the evidence for 90.
    EXPECT_EQ(jpeg.quant, reference.quant);
    EXPECT_EQ(jpeg.huffman, reference.huffman);

    // 40 x 30 on 1280 x 960: cells of 30 from (40, 30); the caption's top-right corner at
    // (1240, 930), 11 pixels high.
    auto inkIn = [&jpeg](int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                ink += jpeg.Gray(x, y) < 128 ? 1 : 0;
            }
        }
        return ink;
    };
    // Quantisation error spreads through an 8 x 8 block, so white near ink is not exactly 255; 240
    // leaves room for that.
    auto allWhite = [&jpeg](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (jpeg.Gray(x, y) < 240) {
                    return false;
                }
            }
        }
        return true;
    };
    // The strips keep clear of the blocks that hold the ink's edges: the grid starts at row 30, in
    // the block of rows 24 to 31, and this strip ends before row 14.
    EXPECT_TRUE(allWhite(0, 0, 1280, 14));     // above the grid
    EXPECT_TRUE(allWhite(0, 0, 24, 960));      // left of it
    EXPECT_TRUE(allWhite(1256, 0, 1280, 960)); // right of it, last column included
    EXPECT_TRUE(allWhite(0, 946, 1280, 960));  // below the caption, last row included
    for (int r = 0; r < 30; ++r) {
        for (int c = 0; c < 40; ++c) {
            // More than a tenth of the 30 x 30 = 900 pixels must be dark in each cell, so a
            // character that is missing or shifted into its neighbour shows up.
            ASSERT_GT(inkIn(40 + c * 30, 30 + r * 30, 70 + c * 30, 60 + r * 30), 90) << "cell " << c << "," << r;
        }
    }
    EXPECT_GT(inkIn(1180, 930, 1240, 941), 20) << "the caption ends at the grid's right edge";
    EXPECT_TRUE(allWhite(1246, 926, 1280, 946));
    EXPECT_TRUE(allWhite(40, 934, 800, 946)) << "the caption is short and right-aligned";
}

TEST(JpegExport, NamesSizesAndFailures)
{
    EnsureGuiApplication();
    TempFolder folder;
    // The 3 x 3 grid pins the tie: equal counts stay landscape. The file name comes from the panel
    // text, with its extension, if it has one, replaced by the suffix.
    const struct {
        const char* panel;
        const char* file;
        int cols;
        int rows;
        int width;
        int height;
    } cases[] = {
        {"Panel17", "Panel17_P.Jpg", 2, 1, 1280, 960},
        {"cat.bmp", "cat_P.Jpg", 30, 40, 960, 1280},  // fewer columns than rows: turned
        {"art01.txt", "art01_P.Jpg", 3, 3, 1280, 960},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportArtJpeg(ArtGrid(c.cols, c.rows), kMsGothic, c.panel, "art.txt"), c.file);
        const Decoded jpeg = Decode(folder.Read(c.file));
        ASSERT_TRUE(jpeg.ok) << c.file;
        EXPECT_EQ(jpeg.width, c.width) << c.file;
        EXPECT_EQ(jpeg.height, c.height) << c.file;
    }

    // An empty document is no error: the returned name is empty and no file appears, whereas the
    // missing folder below throws.
    EXPECT_EQ(ExportArtJpeg(Document(), kMsGothic, "empty.bmp", "art.txt"), "");
    EXPECT_FALSE(std::ifstream("empty_P.Jpg").good());

    try {
        ExportArtJpeg(ArtGrid(2, 1), kMsGothic, "no-folder/cat.bmp", "art.txt");
        FAIL() << "wrote into a missing folder";
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "ファイル no-folder/cat_P.Jpg を作成できません。フォルダがありません");
    }
}
