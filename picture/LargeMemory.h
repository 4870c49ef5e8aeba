#pragma once

#include <QImage>

#include <cstddef>

// Large buffers (a picture's pixels, the art of a large picture) in transparent huge pages.
// Touching fresh memory 4 KiB page by page can cost more than decoding into it (tens of
// thousands of page faults for a 24-megapixel picture); in 2 MiB pages it costs almost
// nothing.

// A QImage whose pixel memory comes straight from the system in one mapping with huge
// pages requested; zero-filled. Small pictures take QImage's own allocation. Returns a null
// image when the memory cannot be had.
QImage AllocateLargeImage(int width, int height, QImage::Format format);

// Asks for huge pages for the whole 2 MiB pages inside a buffer that is not yet touched (a
// string just reserved). Only advice: nothing changes when the system does not follow it.
void AdviseHugePages(void* data, std::size_t bytes);
