#include "store/Scrambler.h"

#include <array>
#include <numeric>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define KV_SCRAMBLE_WIDE 1
#endif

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

#ifdef KV_SCRAMBLE_WIDE
// The map adds one offset per band. The sixteen codes that share a high nibble span at most three
// bands, so a code's offset is the one its high nibble starts with plus a step at each of up to two
// band starts further in: byte shuffles look all three up for sixteen codes at a time. What a step
// starts at is kept less one, for a signed "greater than"; 15 is a step that never comes.
struct NibbleTables {
    bool Usable = true;
    alignas(16) std::array<unsigned char, 16> Base{};
    alignas(16) std::array<unsigned char, 16> FirstStepAfter{};
    alignas(16) std::array<unsigned char, 16> FirstStep{};
    alignas(16) std::array<unsigned char, 16> SecondStepAfter{};
    alignas(16) std::array<unsigned char, 16> SecondStep{};
};

NibbleTables BuildNibbleTables(const Map& map) {
    NibbleTables tables;
    for (int high = 0; high < 16; ++high) {
        std::vector<std::pair<int, unsigned char>> starts; // low nibble, offset from there on
        for (int low = 0; low < 16; ++low) {
            const int c = high * 16 + low;
            const auto offset = static_cast<unsigned char>(map[size_t(c)] - c);
            if (starts.empty() || starts.back().second != offset)
                starts.emplace_back(low, offset);
        }
        if (starts.size() > 3) {
            tables.Usable = false;
            return tables;
        }
        const auto h = size_t(high);
        tables.Base[h] = starts[0].second;
        tables.FirstStepAfter[h] = tables.SecondStepAfter[h] = 15;
        if (starts.size() > 1) {
            tables.FirstStepAfter[h] = static_cast<unsigned char>(starts[1].first - 1);
            tables.FirstStep[h] = static_cast<unsigned char>(starts[1].second - starts[0].second);
        }
        if (starts.size() > 2) {
            tables.SecondStepAfter[h] = static_cast<unsigned char>(starts[2].first - 1);
            tables.SecondStep[h] = static_cast<unsigned char>(starts[2].second - starts[1].second);
        }
    }
    return tables;
}

const NibbleTables& Nibbles() {
    static const NibbleTables tables = BuildNibbleTables(CharacterMap());
    return tables;
}

bool WideWorks() {
    static const bool works = __builtin_cpu_supports("ssse3") && Nibbles().Usable;
    return works;
}

__m128i Load(const std::array<unsigned char, 16>& table) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table.data()));
}

// Sixteen bytes at a time, taken from the end of the input; returns how many bytes it wrote.
__attribute__((target("ssse3"))) qsizetype EnOrDeCodeWide(const unsigned char* in, qsizetype n, unsigned char* to) {
    const NibbleTables& t = Nibbles();
    const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i base = Load(t.Base);
    const __m128i firstAfter = Load(t.FirstStepAfter);
    const __m128i firstStep = Load(t.FirstStep);
    const __m128i secondAfter = Load(t.SecondStepAfter);
    const __m128i secondStep = Load(t.SecondStep);
    qsizetype k = 0;
    for (; k + 16 <= n; k += 16) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - k - 16));
        c = _mm_shuffle_epi8(c, reverse);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(c, 4), lowNibble);
        const __m128i low = _mm_and_si128(c, lowNibble);
        __m128i offset = _mm_shuffle_epi8(base, high);
        const __m128i first = _mm_cmpgt_epi8(low, _mm_shuffle_epi8(firstAfter, high));
        offset = _mm_add_epi8(offset, _mm_and_si128(first, _mm_shuffle_epi8(firstStep, high)));
        const __m128i second = _mm_cmpgt_epi8(low, _mm_shuffle_epi8(secondAfter, high));
        offset = _mm_add_epi8(offset, _mm_and_si128(second, _mm_shuffle_epi8(secondStep, high)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_add_epi8(c, offset));
    }
    return k;
}
#endif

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
    qsizetype k = 0;
#ifdef KV_SCRAMBLE_WIDE
    // Memo texts are most of what is read: byte by byte, their unscrambling costs as much as
    // reading the file.
    if (n >= 16 && WideWorks())
        k = EnOrDeCodeWide(in, n, to);
#endif
    for (; k < n; ++k)
        to[k] = map[in[n - 1 - k]];
}

} // namespace modCommon
