#pragma once

#include "platform/Document.h"

#include <functional>

// The two trim commands of the text area's context menu ("前残す(&F)", "後残す(&R)") and the
// blank-line removal they share. Both measure byte lengths of whole lines, cut the document
// in place and end by deleting every empty line; neither asks, shows a message or saves.

// Receives the progress bar's position, 0..100: 0 at the start, then a x 100 div (n - 1)
// before line a of n is rewritten. A one-line document shows 100, so nothing divides by
// zero.
using TrimProgress = std::function<void(int position)>;

// Deletes every empty line (a line of spaces is not empty). When the last lines go, the line
// end before them stays, as line deletion does.
void RemoveBlankLines(Document& doc);

// Keep front: the lines before the first short line (one shorter than the longest) and
// those after the second are cut to the first short line's length; the first short line and
// the full lines after it stay; the second short line goes.
void KeepFront(Document& doc, const TrimProgress& progress = {});

// Keep back: the lines before the first short line and those after the second keep the
// bytes P = M - L + 1 to M (M the longest length, L the second short line's length); the
// first short line and the full lines after it go; the second short line stays.
void KeepBack(Document& doc, const TrimProgress& progress = {});

// The same trims made from a document that is only read, the trimmed document returned: the
// window trims off its thread while the document stays shown, without copying it first.
Document KeptFront(const Document& source, const TrimProgress& progress = {});
Document KeptBack(const Document& source, const TrimProgress& progress = {});
