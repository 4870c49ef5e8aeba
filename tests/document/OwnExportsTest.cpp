#include "document/OwnExports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(OwnExports, LeavesOutOnlyTheExportsOfArtAndPicturesBesideThem)
{
    struct Case {
        std::vector<std::string> folder;  // every file; the pictures are those ending in a picture extension
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        // The export of a picture, of an art file, of a PNG opened from the dialog.
        {{"cat.bmp", "cat_P.Jpg"}, {"cat.bmp"}},
        {{"cat.txt", "cat_P.Jpg"}, {}},
        {{"a.PNG", "a_P.Jpg", "b.jpeg"}, {"a.PNG", "b.jpeg"}},
        // A name with dots keeps all but its last extension.
        {{"x.y.jpg", "x.y_P.Jpg"}, {"x.y.jpg"}},
        // Not exports: no file it was made from, another case of the extension the export
        // writes, a source the export is never made from, and a picture named like one.
        {{"cat_P.Jpg"}, {"cat_P.Jpg"}},
        {{"cat.bmp", "cat_P.jpg"}, {"cat.bmp", "cat_P.jpg"}},
        {{"cat.doc", "cat_P.Jpg"}, {"cat_P.Jpg"}},
        {{"cat_P.bmp", "cat_P_P.Jpg"}, {"cat_P.bmp"}},
        {{"cat.bmp", "Cat_P.Jpg"}, {"Cat_P.Jpg", "cat.bmp"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pictures;
        for (const std::string& name : c.folder) {
            const auto dot = name.rfind('.');
            const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
            if (ext == ".bmp" || ext == ".jpg" || ext == ".Jpg" || ext == ".jpeg" || ext == ".PNG") {
                pictures.push_back(name);
            }
        }
        std::sort(pictures.begin(), pictures.end());
        std::vector<std::string> expected = c.listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(WithoutOwnExports(pictures, c.folder), expected) << c.folder.front() << " ...";
    }
}
