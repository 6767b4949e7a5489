#include "store/Scrambler.h"

#include <array>
#include <numeric>

namespace modCommon {
namespace {

// Widths of the ten bands of 0-127, in order. They add up to 128.
constexpr std::array<int, 10> kLowerWidths{9, 14, 11, 16, 8, 13, 15, 10, 12, 20};
// The order in which the partners of those bands follow each other from 128 up.
constexpr std::array<int, 10> kUpperOrder{6, 2, 9, 0, 4, 7, 1, 8, 3, 5};

static_assert(std::accumulate(kLowerWidths.begin(), kLowerWidths.end(), 0) == 128);

using Map = std::array<unsigned char, 256>;

Map BuildMap() {
    std::array<int, 10> lowerStart{};
    for (int i = 1; i < 10; ++i)
        lowerStart[i] = lowerStart[i - 1] + kLowerWidths[i - 1];
    std::array<int, 10> upperStart{};
    int next = 128;
    for (int band : kUpperOrder) {
        upperStart[band] = next;
        next += kLowerWidths[band];
    }
    Map map{};
    for (int band = 0; band < 10; ++band) {
        const int offset = upperStart[band] - lowerStart[band];
        for (int c = lowerStart[band]; c < lowerStart[band] + kLowerWidths[band]; ++c) {
            map[c] = static_cast<unsigned char>(c + offset);
            map[c + offset] = static_cast<unsigned char>(c);
        }
    }
    return map;
}

const Map& CharacterMap() {
    static const Map map = BuildMap();
    return map;
}

} // namespace

unsigned char ScrambleByte(unsigned char c) {
    return CharacterMap()[c];
}

QByteArray EnOrDeCode(const QByteArray& sText) {
    QByteArray result;
    EnOrDeCode(QByteArrayView(sText), result);
    return result;
}

void EnOrDeCode(QByteArrayView sText, QByteArray& result) {
    result.resize(sText.size());
    EnOrDeCode(sText, result.data());
}

void EnOrDeCode(QByteArrayView sText, char* out) {
    const Map& map = CharacterMap();
    const qsizetype n = sText.size();
    const auto* in = reinterpret_cast<const unsigned char*>(sText.data());
    auto* to = reinterpret_cast<unsigned char*>(out);
    for (qsizetype k = 0; k < n; ++k)
        to[k] = map[in[n - 1 - k]];
}

} // namespace modCommon
