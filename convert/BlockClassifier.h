#pragma once

#include "table/Direction.h"

#include <array>
#include <cstdlib>

// ClassifyDirection for the conversion's arguments: quadrant darknesses 256 - tone and the
// overall darkness 256 - (S div 4), so an overall value of 1..256. The dead-zone threshold
// of every overall value is taken from DirectionThreshold once, when the classifier is
// made; making it raises ClassifyDirection's error for MaxRow 0 ("0 による浮動小数点数除算").
// The selection among the six candidates is ClassifyDirection's (the tests compare the two).
class BlockClassifier {
public:
    explicit BlockClassifier(int maxRow)
    {
        for (int overall = 1; overall <= 256; ++overall) {
            m_threshold[static_cast<std::size_t>(overall)] = DirectionThreshold(overall, maxRow);
        }
    }

    int Classify(int topLeft, int topRight, int bottomLeft, int bottomRight, int overall) const
    {
        const long long threshold = m_threshold[static_cast<std::size_t>(overall)];
        const int values[6] = {
            3 * ((topLeft + bottomLeft) - (topRight + bottomRight)),
            3 * ((topLeft + topRight) - (bottomLeft + bottomRight)),
            2 * (3 * topLeft - (topRight + bottomLeft + bottomRight)),
            2 * (3 * topRight - (topLeft + bottomLeft + bottomRight)),
            2 * (3 * bottomLeft - (topLeft + topRight + bottomRight)),
            2 * (3 * bottomRight - (topLeft + topRight + bottomLeft)),
        };
        static constexpr int kPositive[6] = {1, 3, 5, 6, 7, 8};
        static constexpr int kNegative[6] = {2, 4, 8, 7, 6, 5};
        int result = 0;
        int best = 0;  // absolute value of the candidate chosen so far
        for (int i = 0; i < 6; ++i) {
            const int magnitude = std::abs(values[i]);
            if (magnitude < threshold || magnitude <= best) {
                continue;  // inside the dead zone (so 0), or not strictly larger
            }
            best = magnitude;
            result = values[i] > 0 ? kPositive[i] : kNegative[i];
        }
        return result;
    }

private:
    std::array<long long, 257> m_threshold {};
};
