// Morphological anti-aliasing, second step: for the pixel's left and bottom edges, the length of
// the edge's run (up to SEARCH_STEPS each way) and whether a crossing edge ends it, which give
// the share of the pixel the reconstructed slanted line covers.
layout(binding = 0) uniform sampler2D t_edges;
out vec4 out_color;

vec2 edges_at(ivec2 p) {
    ivec2 last = textureSize(t_edges, 0) - 1;
    return texelFetch(t_edges, clamp(p, ivec2(0), last), 0).rg;
}

// Along `along` from p, the distance to the run's end (the last pixel still carrying the edge
// `which`) and whether a crossing edge closes it there, on either side of the edge.
vec2 run_end(ivec2 p, ivec2 along, int which, ivec2 cross_at) {
    float distance = 0.0;
    bool open = true;
    for (int i = 1; i <= SEARCH_STEPS; ++i) {
        bool carries = edges_at(p + along * i)[which] > 0.5;
        open = open && carries;
        distance += open ? 1.0 : 0.0;
    }
    // A crossing edge lies on the run's far boundary: the next pixel's left or bottom side going
    // up or right, the end pixel's own going down or left.
    ivec2 boundary = p + along * int(distance) + max(along, ivec2(0));
    float crossing = max(edges_at(boundary)[1 - which], edges_at(boundary + cross_at)[1 - which]);
    return vec2(distance, crossing);
}

// The covered share for an edge run through p, or 0 for a straight edge without a step.
float coverage(ivec2 p, ivec2 along, int which, ivec2 cross_at) {
    vec2 back = run_end(p, -along, which, cross_at);
    vec2 ahead = run_end(p, along, which, cross_at);
    float length = back.x + ahead.x + 1.0;
    float from_back = back.y > 0.5 ? back.x : 1e6;
    float from_ahead = ahead.y > 0.5 ? ahead.x : 1e6;
    float nearest = min(from_back, from_ahead);
    if (nearest > 1e5) return 0.0;
    float reach = back.y > 0.5 && ahead.y > 0.5 ? 0.5 * length : length;
    return 0.5 * max(1.0 - (nearest + 0.5) / reach, 0.0);
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 e = edges_at(p);
    float left = e.r > 0.5 ? coverage(p, ivec2(0, 1), 0, ivec2(-1, 0)) : 0.0;
    float bottom = e.g > 0.5 ? coverage(p, ivec2(1, 0), 1, ivec2(0, -1)) : 0.0;
    out_color = vec4(left, bottom, 0.0, 1.0);
}
