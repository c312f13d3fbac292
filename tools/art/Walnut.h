#pragma once

#include "Canvas.h"
#include "Noise.h"

namespace Art
{
// Walnut as a colour field over design units. `along` runs with the grain, `across` over it.
struct WalnutStyle
{
    Rgb light, mid, dark; // early wood, body, late-wood lines
    float ringSpacing;    // mean distance between growth lines, design units
    float figure;         // how far the lines wander (cathedral arches, waves)
    float poreStrength;
    uint32_t seed;
};

WalnutStyle oiledFaceWalnut();  // the front panel: dark, oiled, quiet grain
WalnutStyle solidCheekWalnut(); // the side pieces: lighter and redder, livelier grain

Rgb walnut (const WalnutStyle& style, float along, float across);

// Fills the canvas with walnut, grain along x when `horizontal`, else along y; `offsetAlong` and
// `offsetAcross` pick a different part of the log. Supersampled `ss` x `ss` per pixel.
void paintWalnut (Canvas& canvas, const WalnutStyle& style, int x0, int y0, int x1, int y1, bool horizontal, float offsetAlong,
                  float offsetAcross, int ss);
} // namespace Art
