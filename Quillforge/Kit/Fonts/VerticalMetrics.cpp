/*
 * Finds three tables in a font file's directory, reads their height fields, and turns them into a
 * height ratio. Each offset taken from the data is checked against its size before it is read.
 */
#include "Quillforge/Kit/Fonts/VerticalMetrics.h"

#include <cstdint>
#include <cstring>

namespace Quillforge
{
namespace
{
// Font files are big-endian.
struct Reader
{
    const unsigned char* data;
    size_t size;

    // Subtracting from size, once offset is known to fit, avoids the wrap that offset + length
    // could suffer with a huge offset.
    bool has (size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    uint32_t u32 (size_t at) const { return (uint32_t) data[at] << 24 | (uint32_t) data[at + 1] << 16 | (uint32_t) data[at + 2] << 8 | data[at + 3]; }
    uint16_t u16 (size_t at) const { return (uint16_t) (data[at] << 8 | data[at + 1]); }
    int16_t s16 (size_t at) const { return (int16_t) u16 (at); }
};

std::optional<size_t> findTable (const Reader& r, const char* tag)
{
    if (! r.has (0, 12))
        return std::nullopt;
    const auto tables = r.u16 (4);
    for (size_t i = 0; i < tables; ++i)
    {
        // Records of 16 bytes follow the 12-byte header, so record 2 starts at 44 and its table
        // offset is at 52.
        const auto record = 12 + 16 * i;
        if (! r.has (record, 16))
            return std::nullopt;
        if (std::memcmp (r.data + record, tag, 4) == 0)
            return (size_t) r.u32 (record + 8);
    }
    return std::nullopt;
}
} // namespace

std::optional<VerticalMetrics> readVerticalMetrics (const void* fontData, size_t size)
{
    const Reader r { static_cast<const unsigned char*> (fontData), size };
    const auto head = findTable (r, "head");
    const auto hhea = findTable (r, "hhea");
    const auto os2 = findTable (r, "OS/2");
    if (! head || ! hhea || ! os2 || ! r.has (*head, 20) || ! r.has (*hhea, 10) || ! r.has (*os2, 78))
        return std::nullopt;

    VerticalMetrics m;
    m.unitsPerEm = r.u16 (*head + 18);
    m.ascender = r.s16 (*hhea + 4);
    m.descender = r.s16 (*hhea + 6);
    m.winAscent = r.u16 (*os2 + 74);
    m.winDescent = r.u16 (*os2 + 76);
    // A positive hhea sum also keeps the division in windowsToPortableHeight away from zero.
    if (m.unitsPerEm <= 0 || m.ascender - m.descender <= 0 || m.winAscent + m.winDescent <= 0)
        return std::nullopt;
    return m;
}

float windowsToPortableHeight (const VerticalMetrics& m)
{
    // Windows values 950 and 230 over hhea values 800 and -200 give 1180 / 1000 = 1.18.
    return (float) (m.winAscent + m.winDescent) / (float) (m.ascender - m.descender);
}
} // namespace Quillforge
