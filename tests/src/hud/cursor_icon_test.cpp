#include "hud/cursor_icon.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace cursor {
namespace {

TEST(CursorEdge, FollowsTheWindowsLogicalHeightWithinItsBounds) {
    struct Case {
        float height;
        float scale;
        std::uint32_t edge;
    };
    const Case cases[] = {{720.0f, 1.0f, 36}, {1080.0f, 1.0f, 54}, {1080.0f, 2.0f, 27},
                          {300.0f, 1.0f, 16}, {4000.0f, 1.0f, 128}, {0.0f, 1.0f, 16}};
    for (const Case& c : cases) EXPECT_EQ(cursor_edge(c.height, c.scale), c.edge) << c.height << " / " << c.scale;
}

TEST(CursorTexels, AverageColourByAlphaSoTransparencyDarkensNothing) {
    // Two texels side by side: opaque red and a transparent black one, shrunk to one texel.
    const std::vector<std::uint8_t> source{255, 0, 0, 255, 0, 0, 0, 0};
    const auto one = cursor_texels(source, 2, 1, 1).value();
    EXPECT_EQ(one, (std::vector<std::uint8_t>{255, 0, 0, 127}));
    const std::vector<std::uint8_t> clear(4 * 4 * 4, 0);
    EXPECT_EQ(cursor_texels(clear, 4, 4, 2).value(), std::vector<std::uint8_t>(2 * 2 * 4, 0));
    // Growing repeats each source texel.
    const auto grown = cursor_texels(source, 2, 1, 4).value();
    EXPECT_EQ(grown[0], 255);
    EXPECT_EQ(grown[3], 255);
    EXPECT_EQ(grown[2 * 4 + 3], 0);
    EXPECT_FALSE(cursor_texels(std::vector<std::uint8_t>(7, 0), 2, 1, 2));
}

TEST(FpsLine, OneLineEveryTwoSecondsAtASteadyCap) {
    // 64 frames a second, a frame time a float holds exactly.
    FpsCount count;
    std::vector<std::string> lines;
    for (int frame = 0; frame < 3 * 128; ++frame)
        if (auto line = count_frame(count, 1.0f / 64.0f)) lines.push_back(*line);
    EXPECT_EQ(lines, std::vector<std::string>(3, "fps 64 (frame 15.6 ms)"));
    EXPECT_EQ(count.frames, 0u);
}

}  // namespace
}  // namespace cursor
