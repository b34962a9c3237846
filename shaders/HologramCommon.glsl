// What the hologram's two stages share.

// Whether a tile lights up under the pattern density: a share "density" of the tiles, chosen by
// their random value, with a soft edge so that moving the slider fades tiles in and out.
float HologramDensityLit(float random, float density)
{
    return 1.0 - smoothstep(density - 0.04, density + 0.04, random);
}
