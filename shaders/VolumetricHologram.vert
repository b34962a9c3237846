#version 450

// The volumetric hologram: thousands of small quads whose four corners share one position, the
// quad's centre. The vertex shader animates each quad as a whole and then spreads its corners
// into a camera-facing tile. Per-quad data of the model (volumetric_hologram_demo.obj):
//   position  the quad's centre
//   color     the quad's colour: white-blue at the core, cyan, green at the fringe
//   normal    the outward direction of the form at the quad (its surface normal)
//   uv0       x, y: the corner (-1 or 1 each); z: the tile's half size; w: random 0 .. 1
//   uv1       x, y: two more random values 0 .. 1; z: depth in the form, 0 core .. 1 fringe;
//             w: where along the form the quad lies, 0 .. 1
#define SCENE_UNIFORMS_BINDING 0
#define HOLOGRAM_UNIFORMS_BINDING 2
#define OBJECT_PUSH_CONSTANTS
#include "SceneBlocks.glsl"
#include "HologramCommon.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inUv0;
layout(location = 4) in vec4 inUv1;

layout(location = 0) out vec2 outCorner;
layout(location = 1) out vec2 outPatternUv;
layout(location = 2) flat out vec4 outColor; // rgb light of the tile, a its opacity
layout(location = 3) flat out vec4 outTile;  // x: lit by the pattern density, y: strobe, z: fringe

const float kPi = 3.14159265;

// Rotation about the object's vertical axis.
vec3 RotateY(vec3 p, float angle)
{
    float c = cos(angle), s = sin(angle);
    return vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
}

void main()
{
    vec3 centre = inPosition;
    vec3 normal = normalize(inNormal + vec3(1e-5));
    float random0 = inUv0.w;
    float random1 = inUv1.x;
    float random2 = inUv1.y;
    float depth = inUv1.z;
    vec3 pivot = 0.5 * (object.boundsMin.xyz + object.boundsMax.xyz);
    float radius = max(0.5 * length(object.boundsMax.xyz - object.boundsMin.xyz), 1e-3);
    vec3 fromPivot = centre - pivot;
    vec3 outward = length(fromPivot) > 1e-4 ? normalize(fromPivot) : vec3(0.0, 1.0, 0.0);
    float fade = 1.0;
    float boost = 0.0;
    float grow = 1.0;

    // Undulation: a slow travelling wave through the volume.
    float wave = scene.time * hologram.undulateRate + dot(centre, vec3(0.7, 1.1, 0.7)) + random0 * 0.5;
    float amplitude = 1.0 / max(hologram.undulateOffsetScale, 1e-3);
    centre += vec3(sin(wave) * hologram.undulateXZExtents, cos(wave * 0.8) * hologram.undulateYExtents,
                   cos(wave) * hologram.undulateXZExtents) * amplitude;

    float extents = hologram.animExtents;
    // Tornado: the tiles spiral up and out around the vertical axis.
    float tornado = smoothstep(0.0, 1.0, hologram.tornadoProgress);
    if (tornado > 0.0)
    {
        float height = (centre.y - object.boundsMin.y) / max(object.boundsMax.y - object.boundsMin.y, 1e-3);
        vec3 local = centre - vec3(pivot.x, 0.0, pivot.z);
        local = RotateY(local, tornado * (4.0 * kPi) * (0.4 + height + random1 * 0.6));
        local.xz *= 1.0 + tornado * extents * (1.0 + 2.0 * height);
        local.y += tornado * extents * radius * (0.5 + random2) * 1.5;
        centre = local + vec3(pivot.x, 0.0, pivot.z);
        fade *= 1.0 - smoothstep(0.75, 1.0, hologram.tornadoProgress);
    }
    // Explosion: the tiles fly outward, spinning a little, and fade.
    float explosion = hologram.explosionProgress;
    if (explosion > 0.0)
    {
        vec3 direction = normalize(outward + (vec3(random0, random1, random2) - 0.5) * 0.8);
        float travel = explosion * (2.0 - explosion); // fast start, slowing down
        centre += direction * travel * extents * radius * 4.0 * (0.5 + random2);
        fade *= (1.0 - explosion) * (1.0 - explosion);
        grow += explosion * 0.8;
    }
    // Burst: a bright shell runs out from the centre and pushes the tiles it passes.
    float burst = hologram.burstProgress;
    if (burst > 0.0)
    {
        float shell = burst * radius * 1.2;
        float nearShell = exp(-pow((length(fromPivot) - shell) / (0.12 * radius), 2.0)) * (1.0 - burst);
        centre += outward * nearShell * extents * radius * 0.3;
        boost += nearShell * 3.0;
        grow += nearShell * 0.6;
    }
    // Gridify: the tiles snap onto a regular lattice.
    float gridify = smoothstep(0.0, 1.0, hologram.gridifyProgress);
    if (gridify > 0.0)
    {
        float cell = max(extents, 0.05) * 0.8;
        vec3 snapped = (floor((centre - pivot) / cell) + 0.5) * cell + pivot;
        centre = mix(centre, snapped, gridify);
        normal = normalize(mix(normal, vec3(0.0, 0.0, 1.0) * sign(normal.z + 1e-3), gridify));
    }

    vec3 worldCentre = (object.modelMatrix * vec4(centre, 1.0)).xyz;
    vec3 worldNormal = normalize((object.normalMatrix * vec4(normal, 0.0)).xyz);
    vec3 cameraPosition = scene.inverseView[3].xyz;
    vec3 toCamera = cameraPosition - worldCentre;
    float distanceToCamera = max(length(toCamera), 1e-3);
    vec3 viewDirection = toCamera / distanceToCamera;
    float facing = dot(worldNormal, viewDirection);

    // View culling: tiles on the far side of the form fade out past the threshold.
    if (hologram.enableViewCulling > 0.5)
        fade *= smoothstep(-hologram.viewCullThreshold - 0.35, -hologram.viewCullThreshold, facing);

    // Camera distance: tiles grow from the minimum to the maximum scale with distance.
    float tileScale = hologram.tileScaleMax;
    if (hologram.enableCamDistScaling > 0.5)
    {
        float t = pow(clamp(distanceToCamera / max(hologram.camDistInfluence, 1e-3), 0.0, 1.0),
                      max(hologram.camDistExpo, 1e-3));
        tileScale = mix(hologram.tileScaleMin, hologram.tileScaleMax, t);
    }

    // The tile's plane: facing the camera from its own centre, facing it as the screen does, or
    // lying across the form's normal.
    vec3 right, up;
    if (hologram.enableBillboarding > 0.5 && hologram.billboardPerQuad > 0.5)
    {
        vec3 worldUp = abs(viewDirection.y) > 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
        right = normalize(cross(worldUp, viewDirection));
        up = cross(viewDirection, right);
    }
    else if (hologram.enableBillboarding > 0.5)
    {
        right = scene.inverseView[0].xyz;
        up = scene.inverseView[1].xyz;
    }
    else
    {
        vec3 helper = abs(worldNormal.y) > 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
        right = normalize(cross(helper, worldNormal));
        up = cross(worldNormal, right);
    }

    float halfSize = inUv0.z * tileScale * grow;
    // A tile that has faded away collapses to a point and costs no fragments.
    if (fade < 0.002)
        halfSize = 0.0;
    vec3 corner = worldCentre + (right * inUv0.x + up * inUv0.y) * halfSize;
    gl_Position = scene.projection * scene.view * vec4(corner, 1.0);

    // Pattern: the texture scrolls across the volume (in object space, so it turns with it).
    float scroll = hologram.enableAnimPattern > 0.5 ? scene.time * hologram.patternRate : 0.0;
    vec2 across = vec2(centre.x + centre.z * 0.5, centre.y) / radius;
    outPatternUv = across * hologram.patternRepeat + inUv0.xy * 0.02 + vec2(0.0, scroll);
    outCorner = inUv0.xy;

    // Strobing: bright slices sweep up through the volume.
    float strobe = 1.0;
    if (hologram.enableStrobing > 0.5)
    {
        float spacing = max(hologram.strobeSlice, 1e-3);
        float band = fract((centre.y - scene.time * 1.5) / spacing);
        strobe = 0.45 + 1.9 * exp(-band * 6.0 / max(hologram.strobeGradient, 0.05));
    }

    // Fringe: tiles whose surface is seen edge-on outline the form.
    float fringe = pow(1.0 - abs(facing), max(hologram.fringeExpo, 1e-3));

    // Emissive floor and lighting: a light from above plus the scene's point lights.
    vec3 light = vec3(hologram.emissiveIntensity);
    if (hologram.enableLighting > 0.5)
    {
        vec3 fromAbove = normalize(vec3(0.25, 1.0, 0.35));
        light += vec3(0.75) * max(dot(worldNormal, fromAbove), 0.0) + scene.ambient.rgb * scene.ambient.w;
        for (uint i = 0u; i < min(scene.pointLightCount, 10u); ++i)
        {
            vec3 toLight = scene.pointLights[i].position.xyz - worldCentre;
            float falloff = 1.0 / (1.0 + dot(toLight, toLight));
            light += scene.pointLights[i].color.rgb * scene.pointLights[i].color.w * falloff *
                     max(dot(worldNormal, normalize(toLight)), 0.0);
        }
    }

    vec3 tint = inColor.rgb * object.color.rgb;
    outColor = vec4(tint * light * (1.0 + boost), fade * inColor.a * object.color.a);
    outTile = vec4(HologramDensityLit(random1, hologram.patternDensity), strobe, fringe, depth);
}
