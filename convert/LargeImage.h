#pragma once

#include <QImage>

// A QImage for a large picture whose pixel memory comes straight from the system in one
// mapping with transparent huge pages requested. Touching fresh memory 4 KiB page by page
// costs more than decoding into it (tens of thousands of page faults for a 24-megapixel
// picture); in 2 MiB pages it costs almost nothing. The memory is zero-filled. Small pictures
// take QImage's own allocation. Returns a null image when the memory cannot be had.
QImage AllocateLargeImage(int width, int height, QImage::Format format);
