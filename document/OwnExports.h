#pragma once

#include <string>
#include <vector>

// The picture list leaves out the pictures this program exported: a name is one when it is
// exactly the export's name (ArtExportFileName: "NAME_P.Jpg", with the extension's case as the
// export writes it) of another file of the same folder that the export is made from, an art
// text file (.txt) or a picture the program reads (.bmp .jpg .jpeg .png .gif .webp .tif .tiff
// .pbm .pgm .ppm .pnm, ASCII case ignored). "cat_P.Jpg" beside "cat.bmp" or "cat.txt" is left
// out; "cat_P.Jpg" alone, "cat_P.jpg" and "cat_P.Jpg" beside "cat.doc" stay.
//
// pictures: the names to sift; folderFiles: every file name of the folder. Gives the names of
// `pictures` that are not exports, in their order.
std::vector<std::string> WithoutOwnExports(const std::vector<std::string>& pictures,
                                           const std::vector<std::string>& folderFiles);
