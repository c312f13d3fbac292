#include "Walnut.h"

#include <cmath>
#include <thread>
#include <vector>

namespace Art
{
WalnutStyle oiledFaceWalnut() { return { rgb (0xff5e4331), rgb (0xff3a291e), rgb (0xff1b120d), 7.5f, 1.0f, 0.6f, 0x5eed1u }; }

WalnutStyle solidCheekWalnut() { return { rgb (0xff7a5237), rgb (0xff4e3424), rgb (0xff22150e), 2.6f, 0.0f, 0.7f, 0x5eed2u }; }

Rgb walnut (const WalnutStyle& s, float along, float across)
{
    const Noise n (s.seed), n2 (s.seed * 7u + 3u), n3 (s.seed * 13u + 5u);

    // Flat-sawn figure: the growth rings are cut at a slant, so they show as long nested arches
    // around a centre off the board, bent further by slow waves in the log.
    const float warp =
        (3.0f + 7.0f * s.figure) * n.fbm (along * 0.003f, across * 0.006f, 3) + 2.5f * n2.fbm (along * 0.02f, across * 0.05f, 2);
    const float cx = 1500.0f, cy = 380.0f, stretch = 8.5f;
    const float ex = (along - cx) / stretch, ey = across + warp - cy;
    const float radial = std::sqrt (ex * ex + ey * ey) * s.figure + (across + warp) * (1.0f - s.figure);

    // Ring spacing drifts, so lines bunch and spread like real growth years.
    const float phase =
        radial / s.ringSpacing + 2.2f * n.fbm (radial * 0.01f, along * 0.0008f, 2) + 0.9f * n2.fbm (radial * 0.045f, along * 0.002f, 2);
    const float ring = phase - std::floor (phase);
    const float year = std::floor (phase);
    const float yearStrength = 0.45f + 0.55f * n3.cell ((int) year, 7); // some years darker than others
    const float sharp = 1.2f + 2.5f * n2.cell ((int) year, 3);          // and some lines crisper
    // Late wood as a soft band darkening towards the year line; the line itself fades in and out
    // along the board instead of running through like a ruled stroke.
    const float band = std::pow (smoothstep (0.3f, 0.97f, ring), sharp) * (1.0f - smoothstep (0.97f, 1.0f, ring));
    const float lineBreak = 0.45f + 0.55f * clamp01 (0.5f + 0.9f * n2 (along * 0.012f, year * 3.7f));
    const float late = band * lineBreak;

    // Pores: open vessels cut lengthwise, short dark flecks, denser in the late wood.
    const float gx = along / 2.2f, gy = radial / 0.42f;
    const float cx0 = std::floor (gx), cy0 = std::floor (gy);
    const float px = gx - cx0 - 0.5f, py = gy - cy0 - 0.5f;
    const float poreChance = n3.cell ((int) cx0, (int) cy0);
    const float poreShape = 1.0f - smoothstep (0.15f, 0.25f, px * px * 0.9f + py * py * 1.6f);
    const float pores = (poreChance > 0.93f - 0.12f * band ? poreShape : 0.0f) * s.poreStrength;

    // Long streaks of lighter and darker wood along the grain, and a slow warm/cool drift.
    const float streak = n.fbm (along * 0.0012f + 40.0f, radial * 0.035f, 4);
    const float broad = n2.fbm (along * 0.0007f, across * 0.004f + 5.0f, 2);
    const float warm = 0.5f + 0.5f * n3.fbm (along * 0.001f, across * 0.003f + 11.0f, 2);

    // Fibres between the lines, so no stretch of wood is flat.
    const float fibre = n.fbm (along * 0.05f, radial * 3.0f, 2);

    const float t = clamp01 (0.42f + 0.75f * streak + 0.3f * broad + 0.12f * fibre);
    Rgb c { mix (s.mid.r, s.light.r, t), mix (s.mid.g, s.light.g, t), mix (s.mid.b, s.light.b, t) };
    const float dark = clamp01 (late * yearStrength * 0.85f + pores * 0.5f);
    c = { mix (c.r, s.dark.r, dark), mix (c.g, s.dark.g, dark), mix (c.b, s.dark.b, dark) };
    c.r *= 1.0f + 0.08f * (warm - 0.5f);
    c.b *= 1.0f - 0.10f * (warm - 0.5f);
    return c;
}

void paintWalnut (Canvas& canvas, const WalnutStyle& style, int x0, int y0, int x1, int y1, bool horizontal, float offsetAlong,
                  float offsetAcross, int ss)
{
    const float k = canvas.scale();
    auto rows = [&] (int from, int to)
    {
        for (int y = from; y < to; ++y)
            for (int x = x0; x < x1; ++x)
            {
                Rgb sum;
                for (int sy = 0; sy < ss; ++sy)
                    for (int sx = 0; sx < ss; ++sx)
                    {
                        const float ux = ((float) x + ((float) sx + 0.5f) / (float) ss) / k;
                        const float uy = ((float) y + ((float) sy + 0.5f) / (float) ss) / k;
                        const auto c = horizontal ? walnut (style, ux + offsetAlong, uy + offsetAcross)
                                                  : walnut (style, uy + offsetAlong, ux + offsetAcross);
                        sum.r += c.r;
                        sum.g += c.g;
                        sum.b += c.b;
                    }
                const float n = (float) (ss * ss);
                canvas.px (x, y) = { sum.r / n, sum.g / n, sum.b / n };
            }
    };
    // Two workers: the machine's two cores, and rows are independent.
    const int mid = (y0 + y1) / 2;
    std::thread worker (rows, y0, mid);
    rows (mid, y1);
    worker.join();
}
} // namespace Art
