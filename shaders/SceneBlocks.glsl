// The scene's GPU blocks, laid out byte for byte as the application writes them (std140 for the
// uniform blocks). Define the binding number of each uniform block a shader reads before
// including: SCENE_UNIFORMS_BINDING, SHADOW_UNIFORMS_BINDING, HOLOGRAM_UNIFORMS_BINDING,
// PAGE_TABLE_BINDING; and OBJECT_PUSH_CONSTANTS for the 176-byte object push block.

#ifdef SCENE_UNIFORMS_BINDING
struct PointLightEntry
{
    vec4 position; // w = 1
    vec4 color;    // w = intensity
};

struct ShadowLightEntry
{
    vec4 position;  // w = 0
    vec4 direction; // unit, w = 0
    vec4 color;     // w = intensity
};

// 712 bytes per frame: camera, lights, time and the fixed render size.
layout(set = 0, binding = SCENE_UNIFORMS_BINDING) uniform SceneUniforms
{
    mat4 projection;          // 0
    mat4 view;                // 64
    mat4 inverseView;         // 128
    mat4 lightViewProjection; // 192
    vec4 ambient;             // 256
    PointLightEntry pointLights[10];  // 272
    ShadowLightEntry shadowLights[2]; // 592
    uint pointLightCount;     // 688
    uint shadowLightCount;    // 692
    float deltaTime;          // 696
    float time;               // 700
    float renderWidth;        // 704
    float renderHeight;       // 708
}
scene;
#endif

#ifdef SHADOW_UNIFORMS_BINDING
// 128 bytes per frame: the shadow light updated last.
layout(set = 0, binding = SHADOW_UNIFORMS_BINDING) uniform ShadowUniforms
{
    mat4 lightProjection; // 0
    mat4 lightView;       // 64
}
shadow;
#endif

#ifdef HOLOGRAM_UNIFORMS_BINDING
// 128 bytes per frame from the tuning panel; flags are 1.0 or 0.0.
layout(set = 0, binding = HOLOGRAM_UNIFORMS_BINDING) uniform HologramUniforms
{
    float patternRepeat;        // 0
    float patternRate;          // 4, already x 0.1
    float enableStrobing;       // 8
    float enableViewCulling;    // 12
    float viewCullThreshold;    // 16
    float tileScaleMax;         // 20
    float camDistInfluence;     // 24
    float camDistExpo;          // 28
    float enableCamDistScaling; // 32
    float tileScaleMin;         // 36
    float enableBillboarding;   // 40
    float billboardPerQuad;     // 44
    float emissiveIntensity;    // 48
    float undulateXZExtents;    // 52
    float enableAnimPattern;    // 56
    float undulateYExtents;     // 60
    float tornadoProgress;      // 64
    float explosionProgress;    // 68
    float enableLighting;       // 72
    float fringeExpo;           // 76
    float undulateRate;         // 80
    float undulateOffsetScale;  // 84
    float burstProgress;        // 88
    float gridifyProgress;      // 92
    float strobeGradient;       // 96
    float strobeSlice;          // 100
    float animExtents;          // 104
    float patternDensity;       // 108
    vec4 reserved;              // 112
}
hologram;
#endif

#ifdef PAGE_TABLE_BINDING
struct VirtualPage
{
    uint slotX;
    uint slotY;
    int pageX;
    int pageY;
    uint mip;
    uint valid;
    uint unused0;
    uint unused1;
};

// 43728 bytes: the page table of the virtual texture and its fixed parameters.
//   slotGrid.xy   atlas slots per row and column; slotGrid.zw pages per side at level 0
//   levels.x      log2 of the feedback image's reduction (the visibility pass renders at 1/16)
//   levels.y      the highest mip level
//   atlasSize.xy  atlas size in texels; atlasSize.zw texels of one page side
// The terrain's virtual-texture coordinate is its position across the first shape's bounds in
// x and z (0 at boundsMin, 1 at boundsMax).
layout(set = 0, binding = PAGE_TABLE_BINDING) uniform PageTable
{
    VirtualPage pages[1365];
    vec4 slotGrid;
    vec4 levels;
    vec4 atlasSize;
}
pageTable;
#endif

#ifdef OBJECT_PUSH_CONSTANTS
// 176 bytes per draw.
layout(push_constant) uniform ObjectPushConstants
{
    mat4 modelMatrix;  // 0
    mat4 normalMatrix; // 64
    vec4 color;        // 128
    vec4 boundsMin;    // 144, of the model's first shape
    vec4 boundsMax;    // 160
}
object;
#endif
