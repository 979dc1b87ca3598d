/*
 * Holds the GLSL 4.00 sources of the two ray-casting passes as constant strings. The entry/exit
 * pair turns each box vertex's object-space position into its colour, so the rasterised faces
 * leave interpolated surface positions in the render targets. The ray-cast fragment shader is put
 * together once, during dynamic initialisation, from four parts in order: the uniform
 * declarations, the RayCastFunctions helpers, a main that chooses each pixel's entry and exit, and
 * the RayMarch tail that finishes that main. The two pieces are also exported alone, so other
 * casters sample and composite the same way.
 */
#include "VolumeShaders.h"

#include <string>

namespace volume_shaders {

// The position is passed on as Color, so after interpolation each fragment holds the object-space
// point of the face it covers; the float targets keep it unclamped.
const char* const EntryExitVertexShader = R"(#version 400
in vec3 VertexPosition;
in vec3 VertexColor;
out vec3 Color;
uniform mat4 ModelViewProjectionMatrix;
void main() {
    Color = VertexPosition;
    gl_Position = ModelViewProjectionMatrix * vec4(VertexPosition, 1.0);
}
)";

// Alpha is always 1, which is what lets the ray-cast pass tell a written texel from a cleared one
// with alpha 0.
const char* const EntryExitFragmentShader = R"(#version 400
in vec3 Color;
out vec4 FragColor;
void main() {
    FragColor = vec4(Color, 1.0);
}
)";

// Only places the geometry: the ray-cast fragment shader reads its inputs through gl_FragCoord and
// texel fetches, so no varyings are needed.
const char* const RayCastVertexShader = R"(#version 400
in vec3 VertexPosition;
uniform mat4 ModelViewProjectionMatrix;
void main() {
    gl_Position = ModelViewProjectionMatrix * vec4(VertexPosition, 1.0);
}
)";

// Declares none of the uniforms it reads (bounds, volume_texture_size, the samplers,
// ModelViewProjectionMatrix2), so it must follow their declarations. ComputeDepthValue maps clip
// z/w from -1..1 to window depth 0..1. In getVoxelValue, with 10 voxels, uvw 0 gives (0 + 0.5) /
// 10 = 0.05 and uvw 1 gives 9.5 / 10 = 0.95: the centres of the first and last voxels.
const char* const RayCastFunctions = R"(float ComputeDepthValue(vec3 point) {
    vec4 p = ModelViewProjectionMatrix2 * vec4(point, 1.0);
    return (p.z / p.w + 1.0) * 0.5;
}

// Uvw 0 and 1 fall on the centres of the outermost voxels. The mask is filtered linearly, so
// a sample is valid only when every voxel that contributes to it is.
bool getVoxelValue(vec3 point, out float value) {
    vec3 bmin = vec3(bounds[0], bounds[2], bounds[4]);
    vec3 bmax = vec3(bounds[1], bounds[3], bounds[5]);
    vec3 uvw = (point - bmin) / (bmax - bmin);
    vec3 size = volume_texture_size;
    vec3 index = ((size - 1.0) * uvw + 0.5) / size;
    value = texture(volume_texture, index).r;
    return texture(volume_mask_texture, index).r == 1.0;
}

float opacityMap(float v) {
    return texture(transfer_function_texture, v).a;
}

vec3 colorMap(float v) {
    return texture(transfer_function_texture, v).rgb;
}

)";

// Begins in the middle of main and needs start, end, depth0 and color0 declared before it; its
// last brace closes main. Each ray takes 100 equal steps, so a segment 2 units long is sampled
// every 0.02. The texture value is first scaled to a real value: with values 0..200, a texel of
// 0.5 gives 100, which on a colour bar of 50..150 maps to c = 0.5. Samples are composited front to
// back. The march stops once alpha exceeds 0.99 or a sample lies deeper than the scene, and
// whatever opacity remains is filled with the scene's colour.
const char* const RayMarch = R"(    vec3 direction = normalize(end - start);
    float increment = length(end - start) / 100.0;
    vec3 accumulated = vec3(0.0);
    float alpha = 0.0;
    float valueRange = value_range_max - value_range_min;
    float colorbarWidth = colorbar_range_max - colorbar_range_min;
    float scale = colorbarWidth != 0.0 ? 1.0 / colorbarWidth : 0.0;
    float depth = ComputeDepthValue(start);
    float t = 0.0;
    for (int i = 0; i < 100; ++i) {
        vec3 p = start + direction * t;
        float value;
        if (getVoxelValue(p, value)) {
            float real = value * valueRange + value_range_min;
            float c = (real - colorbar_range_min) * scale;
            bool outside = c < 0.0 || c > 1.0;
            float opacity = (ov_mode == 2 && outside) ? 0.0 : opacityMap(c);
            opacity = opacity * step;
            if (opacity > 0.0) {
                vec3 color = (ov_mode == 0 && outside) ? vec3(0.7647058) : colorMap(c);
                float a = (1.0 - alpha) * opacity;
                accumulated += a * color;
                alpha += a;
                if (alpha > 0.99) {
                    break;
                }
            }
        }
        depth = ComputeDepthValue(p);
        if (depth > depth0) {
            break;
        }
        t += increment;
    }
    accumulated += (1.0 - alpha) * color0;
    FragColor = vec4(accumulated, 1.0);
    gl_FragDepth = depth;
}
)";

namespace {

// "step" hides the built-in function of that name; the shader never calls it.
const std::string kRayCastFragment = std::string(R"(#version 400
uniform float bounds[6];
uniform sampler2D front_points;
uniform sampler2D back_points;
uniform sampler2D color_texture;
uniform sampler2D depth_texture;
uniform sampler3D volume_texture;
uniform sampler3D volume_mask_texture;
uniform vec3 volume_texture_size;
uniform sampler1D transfer_function_texture;
uniform mat4 ModelViewProjectionMatrix2;
uniform float step;
uniform float colorbar_range_min;
uniform float colorbar_range_max;
uniform float value_range_min;
uniform float value_range_max;
uniform int ov_mode;
// Where the visible volume begins along each pixel's line of sight: the plane of window depth
// near_depth (the near plane, or the near clip's plane), placed through the inverse of
// ModelViewProjectionMatrix2 and the viewport (x, y, width, height).
uniform mat4 InverseModelViewProjectionMatrix2;
uniform vec4 viewport;
uniform float near_depth;
out vec4 FragColor;

)") + RayCastFunctions + R"(// The point of this pixel at window depth near_depth, in object coordinates.
vec3 NearPoint() {
    vec2 ndc = (gl_FragCoord.xy - viewport.xy) / viewport.zw * 2.0 - 1.0;
    vec4 p = InverseModelViewProjectionMatrix2 * vec4(ndc, near_depth * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}

// The point of the segment from a to b at window depth near_depth (a lies in front of it and
// b behind it): clip-space z and w are linear along the segment.
vec3 SegmentAtNearDepth(vec3 a, vec3 b) {
    vec4 ca = ModelViewProjectionMatrix2 * vec4(a, 1.0);
    vec4 cb = ModelViewProjectionMatrix2 * vec4(b, 1.0);
    float zn = near_depth * 2.0 - 1.0;
    float denominator = (cb.z - ca.z) - zn * (cb.w - ca.w);
    float t = denominator != 0.0 ? clamp((zn * ca.w - ca.z) / denominator, 0.0, 1.0) : 0.0;
    return mix(a, b, t);
}

bool InsideBox(vec3 p) {
    vec3 bmin = vec3(bounds[0], bounds[2], bounds[4]);
    vec3 bmax = vec3(bounds[1], bounds[3], bounds[5]);
    vec3 slack = (bmax - bmin) * 1e-4;
    return all(greaterThanEqual(p, bmin - slack)) && all(lessThanEqual(p, bmax + slack));
}

void main() {
    // Every scratch texture is read at this pixel's own texel: a filtered read would mix in
    // a neighbour's, and beside the box's outline a cleared texel mixed into a surface
    // position starts a ray somewhere inside the box.
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float depth0 = texelFetch(depth_texture, texel, 0).x;
    vec3 color0 = texelFetch(color_texture, texel, 0).rgb;
    vec4 front = texelFetch(front_points, texel, 0);
    vec4 back = texelFetch(back_points, texel, 0);
    vec3 start = front.xyz;
    vec3 end = back.xyz;
    // The face passes write alpha 1 over cleared alpha 0, so a cleared texel is never taken
    // for a position. A ray needs the exit surface. Its entry is the front surface, or the
    // near plane where that plane cuts the box: where the front lies between the eye and the
    // plane (the faces are drawn depth-clamped, so they are there), or where there is no front
    // at all (the eye inside the box).
    bool run = back.a == 1.0 && ComputeDepthValue(end) > near_depth;
    if (run && front.a != 1.0) {
        start = NearPoint();
        run = InsideBox(start);
    } else if (run && ComputeDepthValue(start) < near_depth) {
        start = SegmentAtNearDepth(start, end);
    }
    if (!run || start == end) {
        FragColor = vec4(color0, 1.0);
        gl_FragDepth = depth0;
        return;
    }
)" + RayMarch;

}  // namespace

// Points into kRayCastFragment's buffer. That buffer is built at run time, so this pointer must
// not be read from another file's static initialiser, whose order relative to this file is
// unspecified. The main it contains casts a pixel only when the exit texel was written and lies
// beyond near_depth. With no entry texel, the ray starts at the near plane, if that point is
// inside the box. An entry nearer than near_depth is moved along the segment to that depth. Any
// other pixel passes the scene's colour and depth through unchanged.
const char* const RayCastFragmentShader = kRayCastFragment.c_str();

}  // namespace volume_shaders
